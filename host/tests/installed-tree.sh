#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs nfhost from another folder:
# the module and the schema files must be found relative to the program.
set -euo pipefail
cmake_command="$1"
build="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
"$cmake_command" --install "$build" --prefix "$prefix" >/dev/null
cd /
unset NF_SCHEMA_DIR
"$prefix/bin/nfhost" --help >"$prefix/help.txt"
head -1 "$prefix/help.txt" | grep -qx "nfhost: the host program of the Notas Fiscais module on the embedded database"
"$prefix/bin/nfhost" help print | head -1 | grep -q "^usage: nfhost print EXPORT"
"$prefix/bin/nfhost" print --help | grep -q -- "--cups QUEUE"
code=0; "$prefix/bin/nfhost" nada 2>/dev/null || code=$?
[ "$code" -eq 2 ]
"$prefix/bin/nfhost" demo --data "$prefix/data" </dev/null >"$prefix/demo.txt" 2>&1 || { cat "$prefix/demo.txt"; exit 1; }
grep -qx "Database: $prefix/data/host.db (created and seeded)" "$prefix/demo.txt"
grep -qx "Module loaded: $prefix/lib/libnotasfiscais.so" "$prefix/demo.txt"
grep -qx "ex_impressao_guia_transito_nebrasco: 1 página(s) em RDprint1" "$prefix/demo.txt"
echo "installed tree ran from /"
