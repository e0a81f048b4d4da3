#!/usr/bin/env bash
# nfhost gui on a real X server (xvfb-run): the road's clicks go through the
# X server (xdotool), so a window that a modal one still blocks ignores them
# as it would a clerk's mouse, and each window's picture is what the screen
# shows. nfhost gui fails when a window is not reached, a click changes
# nothing or a window shows unpainted.
set -euo pipefail
nfhost="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/x11-leaks.supp"
NF_GUI_XDOTOOL=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$nfhost" gui --data "$dir/data" --shots "$dir/shots" \
  </dev/null >"$dir/gui.txt" 2>&1 || { cat "$dir/gui.txt"; exit 1; }
for form in F_NotasFiscais F_HistoricoAlteracaoNFSaida F_Consultar_Eventos_NFe F_NotasFiscaisDetalhe \
            F_NotasFiscaisDetalhe_Itens F_eDoc F_eDoc_Envio F_CertificadoInspecao F_PaginasImpressas; do
  [ -s "$dir/shots/$form.png" ] || { echo "no picture of $form"; cat "$dir/gui.txt"; exit 1; }
done
grep -qx "ex_impressao_certificado_sanitario_nebrasco: 1 página(s) em RDprint1" "$dir/gui.txt" || { cat "$dir/gui.txt"; exit 1; }
echo "gui road ran on an X server"
