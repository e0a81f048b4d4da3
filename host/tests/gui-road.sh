#!/usr/bin/env bash
# nfhost gui: unattended on the offscreen platform the road is walked through
# its windows' widgets and each window is saved as a picture; without a
# display the console demo runs instead.
set -euo pipefail
nfhost="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$nfhost" gui --data "$dir/data" --shots "$dir/shots" </dev/null >"$dir/gui.txt" 2>&1 || { cat "$dir/gui.txt"; exit 1; }
for form in F_NotasFiscais F_HistoricoAlteracaoNFSaida F_Consultar_Eventos_NFe F_NotasFiscaisDetalhe \
            F_NotasFiscaisDetalhe_Itens F_eDoc F_eDoc_Envio F_NotasFiscais_Enviada F_CertificadoInspecao \
            F_PaginasImpressas F_CartaCorrecaoEletronica F_CartaCorrecaoEletronicaDetalhe; do
  [ -s "$dir/shots/$form.png" ] || { echo "no picture of $form"; cat "$dir/gui.txt"; exit 1; }
  head -c 8 "$dir/shots/$form.png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || { echo "$form.png is no PNG"; exit 1; }
done
# The browser's picture is the whole window with its list, not a stub.
size="$(od -An -tu1 -j16 -N8 "$dir/shots/F_NotasFiscais.png" | tr -s ' ')"
read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$size"
width=$(( (w1 << 24) + (w2 << 16) + (w3 << 8) + w4 )) height=$(( (h1 << 24) + (h2 << 16) + (h3 << 8) + h4 ))
[ "$width" -ge 800 ] && [ "$height" -ge 400 ] || { echo "F_NotasFiscais.png is ${width}x${height}"; exit 1; }
grep -qx "ex_impressao_certificado_sanitario_nebrasco: 1 página(s) em RDprint1" "$dir/gui.txt" || { cat "$dir/gui.txt"; exit 1; }
grep -qx -- "-> LibExit" "$dir/gui.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$nfhost" gui --data "$dir/data" </dev/null >"$dir/console.txt" 2>&1
head -1 "$dir/console.txt" | grep -qx "No display: the demo runs on the console."
grep -qx -- "-> Ex_F_NotasFiscais (modal)" "$dir/console.txt"
echo "gui road ran"
