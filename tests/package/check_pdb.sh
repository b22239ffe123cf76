#!/usr/bin/env bash
# The release archive's pixelate.pdb against its stripped pixelate.dll: the DLL's debug
# directory names the PDB with the PDB's own GUID and age; llvm-pdbutil finds the four
# entry points as procedures of entry_points.cpp's module, each at the start of a line
# block of src/plugin/entry_points.cpp; and for each entry point llvm-symbolizer, reading
# the PDB alone, gives the function and line that addr2line gives from the .debug file.
# Usage: check_pdb.sh WORK ARCHIVE_ZIP ADDR2LINE
set -euo pipefail
work="$1" zip="$2" addr2line="$3"
name=$(basename "$zip" .zip)
rm -rf "$work"
mkdir -p "$work/pdb" "$work/dwarf"
cmake -E chdir "$work" cmake -E tar xf "$zip" "$name/bin/pixelate.dll" "$name/bin/pixelate.pdb" \
    "$name/bin/pixelate.dll.debug"
bin="$work/$name/bin"
cp "$bin/pixelate.dll" "$bin/pixelate.pdb" "$work/pdb/"
cp "$bin/pixelate.dll" "$bin/pixelate.dll.debug" "$work/dwarf/"

# The GUID as the DLL's bytes (first three fields little-endian) and as the PDB shows it.
directory=$(llvm-readobj --coff-debug-directory "$bin/pixelate.dll")
grep -q 'PDBFileName: pixelate.pdb$' <<<"$directory"
guid=$(sed -n 's/.*PDBGUID: (\(.*\))/\1/p' <<<"$directory" | awk '{
    printf "{%s%s%s%s-%s%s-%s%s-%s%s-%s%s%s%s%s%s}", $4, $3, $2, $1, $6, $5, $8, $7, $9, $10, $11, $12, $13, $14, $15, $16 }')
age=$(sed -n 's/.*PDBAge: //p' <<<"$directory")
summary=$(llvm-pdbutil dump -summary "$bin/pixelate.pdb")
grep -qF "GUID: $guid" <<<"$summary" || { echo "the DLL names GUID $guid; the PDB:" >&2; echo "$summary" >&2; exit 1; }
grep -q "Age: $age\$" <<<"$summary"

module=$(llvm-pdbutil dump -modules "$bin/pixelate.pdb" | sed -n 's/^ *Mod \([0-9]*\) | `\(.*\/\)\{0,1\}entry_points\.cpp\.obj`:.*/\1/p')
[ -n "$module" ]
symbols=$(llvm-pdbutil dump -symbols -modi="$module" "$bin/pixelate.pdb")
lines=$(llvm-pdbutil dump -l -modi="$module" "$bin/pixelate.pdb")
base=$(llvm-readobj --file-headers "$bin/pixelate.dll" | awk '/ImageBase:/ { print $2 }')
for function in Initialize Message Timer Draw; do
    address=$(grep -A 1 "S_GPROC32 .* \`$function\`" <<<"$symbols" | sed -n 's/.*addr = \([0-9]*\):\([0-9]*\),.*/\1 \2/p')
    [ -n "$address" ] || { echo "no procedure $function in the PDB:" >&2; echo "$symbols" >&2; exit 1; }
    read -r segment offset <<<"$address"
    block=$(printf '%04X:%08X-' "$segment" "$offset")
    awk -v block="$block" '/^[^ ]/ { file = $1 } index($0, block) { print file; exit }' <<<"$lines" \
        | grep -q 'src/plugin/entry_points\.cpp$' || { echo "no lines of $function in the PDB:" >&2; echo "$lines" >&2; exit 1; }

    # The same answer from each kind of symbols, at the function's export address.
    rva=$(llvm-objdump -p "$bin/pixelate.dll" | awk -v f="$function" '$3 == f { print $2 }')
    [ -n "$rva" ] || { echo "the DLL exports no $function" >&2; exit 1; }
    at=$(printf '0x%x' $((base + rva)))
    from_pdb=$(cd "$work/pdb" && llvm-symbolizer --obj=pixelate.dll "$at" | sed -e '/^$/d' -e 's/:0$//')
    from_dwarf=$(cd "$work/dwarf" && "$addr2line" -f -e pixelate.dll "$at" | sed 's/ (discriminator [0-9]*)//')
    echo "$function: $(tr '\n' ' ' <<<"$from_pdb")"
    [ "$from_pdb" = "$from_dwarf" ] || { echo "addr2line says: $from_dwarf" >&2; exit 1; }
done
