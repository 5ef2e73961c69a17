# SPDX-License-Identifier: MIT
"""The tests' markers."""


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "tolerant_search: needs the library's search of measured distances under an "
                   "error bound (tolerance or relative_tolerance above 0) to find what fits")
