// SPDX-License-Identifier: MIT
// The translation of the solver's failures into the library's errors.
#include "library/LibraryErrors.hpp"

#include <new>
#include <stdexcept>

#include "solver/MeasuredSearch.hpp"
#include "spanfold/spanfold.hpp"
#include "timing/MicrosecondTimer.hpp"

namespace spanfold {

// Throws the handled exception again inside a nested try to sort it by type; each library error
// passes through ahead of the types converted to it.
void rethrowAsLibraryError() {
    try {
        // An exception must be being handled here: with none, a bare throw calls std::terminate.
        throw;
    } catch (const InvalidInput&) {
        throw;
    } catch (const InvalidOption&) {
        throw;
    } catch (const LooseBound& e) {
        throw InvalidOption(e.what());
    } catch (const std::invalid_argument& e) {
        throw InvalidInput(e.what());
    } catch (const TimerUnavailable&) {
        throw;
    } catch (const TimerError&) {
        throw TimerUnavailable();
    } catch (const OutOfMemory&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    } catch (const std::length_error&) {
        throw OutOfMemory();
    }
}

}  // namespace spanfold
