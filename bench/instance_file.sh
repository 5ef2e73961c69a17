# SPDX-License-Identifier: MIT
# Sourced by the bench scripts: fileOf INSTANCE prints the file of a generator instance, made
# once in $work with $generate. An INSTANCE is a family with its words joined by ':' and a seed
# after a '@' (zhang:20:1@7); the seed is the search's, not part of the file.
fileOf() {
  local words=${1%@*}
  local file=$work/${words//:/-}.txt
  if [ ! -s "$file" ]; then
    IFS=: read -r -a parts <<<"$words"
    "$generate" "${parts[@]}" >"$file"
  fi
  printf '%s' "$file"
}
