#!/usr/bin/env bash
# Proves check-layers.sh can fail: it runs the check on small trees under fixtures/ whose
# faults are known, and on the same tree put right.
#   fixtures/bad:  util includes store (upward), util climbs into app with "../" (upward),
#                  src/extra/ has sources but no row; app -> store -> util are downward and fine.
#   fixtures/good: the same plan kept, with includes that must be skipped (a commented-out one,
#                  bare names, <...>, "../" back into its own folder).
# Both READMEs carry a second table outside the Layout section naming src/extra/: the plan is
# read from the Layout section only.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check=$here/check-layers.sh
fixtures=$here/fixtures
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the check; sets `out` and `status`.
run() {
    out=$(bash "$check" "$@" 2>&1)
    status=$?
}

expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"
}

expect_line() {
    grep -Fxq -- "$1" <<<"$out" || fail "$2: missing line: $1"
}

expect_no_match() {
    ! grep -Fq -- "$1" <<<"$out" || fail "$2: unexpected report mentioning $1"
}

# 1. The faulty tree: every fault reported, at its line, and nothing else.
case=bad
run "$fixtures/bad/README.md" "$fixtures/bad/src"
expect_status 1 $case
expect_line 'plan from README.md, top to bottom: app > store > util (3 folders)' $case
expect_line 'src/util/text.h:1: util includes store/doc.h (store is above util)' $case
expect_line 'src/util/text.h:2: util includes ../app/window.h (app is above util)' $case
expect_line 'src/extra/: has source files but no row in the Layout table of README.md' $case
expect_no_match 'src/app/window.h' $case
expect_no_match 'src/store/doc.cpp' $case
expect_no_match 'src/main.cpp' $case
expect_no_match 'src/extra/extra.cpp' $case
reported=$(grep -c '^src/' <<<"$out")
[ "$reported" -eq 3 ] || fail "$case: $reported problem lines, expected 3"
bad_out=$out

# 2. The tree put right passes, with nothing but the plan's summary.
case=good
run "$fixtures/good/README.md" "$fixtures/good/src"
expect_status 0 $case
[ "$out" = 'plan from README.md, top to bottom: app > store > util (3 folders)' ] \
    || fail "$case: output other than the plan's summary"
good_out=$out

# 3. A row for a folder that is not there.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case=missing-folder
sed 's#^| `src/util/` |.*#&\n| `src/gone/` | a folder nobody made |#' \
    "$fixtures/good/README.md" >"$tmp/README.md"
run "$tmp/README.md" "$fixtures/good/src"
expect_status 1 $case
expect_line 'plan from README.md, top to bottom: app > store > util > gone (4 folders)' $case
expect_line "$tmp/README.md: the Layout table names src/gone/, which does not exist" $case

# 4. No Layout section means no plan, which must never pass.
case=no-plan
grep -v '^## Layout' "$fixtures/good/README.md" >"$tmp/README.md"
run "$tmp/README.md" "$fixtures/good/src"
expect_status 2 $case

if ((failures > 0)); then
    echo "--- check-layers.sh on fixtures/bad:"
    echo "$bad_out"
    echo "--- check-layers.sh on fixtures/good:"
    echo "$good_out"
    echo "$failures self-test failure(s)"
    exit 1
fi
echo "check-layers.sh: faults found in fixtures/bad, none in fixtures/good, missing folder and missing plan refused"
