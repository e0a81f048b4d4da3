#!/usr/bin/env bash
# nfhost gui on a real X server (xvfb-run): the road's clicks go through the
# X server (xdotool), so a window that a modal one still blocks ignores them
# as it would a clerk's mouse, and each window's picture is what the screen
# shows where the window is. nfhost gui fails when a window is not reached, a click changes
# nothing or a window shows unpainted.
set -euo pipefail
nfhost="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/x11-leaks.supp"
# As on a clerk's desktop, a window manager frames and places the windows
# and a compositor draws the screen from them, where installed (scripts/setup
# installs openbox and xcompmgr); they end with the X server.
NF_GUI_XDOTOOL=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  for p in openbox xcompmgr; do command -v "$p" >/dev/null && { "$p" >/dev/null 2>&1 & }; done
  sleep 1
  exec "$1" gui --data "$2/data" --shots "$2/shots"' gui-x11 "$nfhost" "$dir" \
  </dev/null >"$dir/gui.txt" 2>&1 || { cat "$dir/gui.txt"; exit 1; }
for form in F_NotasFiscais F_HistoricoAlteracaoNFSaida F_Consultar_Eventos_NFe F_NotasFiscaisDetalhe \
            F_NotasFiscaisDetalhe_Itens F_eDoc F_eDoc_Envio F_CertificadoInspecao F_PaginasImpressas; do
  [ -s "$dir/shots/$form.png" ] || { echo "no picture of $form"; cat "$dir/gui.txt"; exit 1; }
done
grep -qx "ex_impressao_certificado_sanitario_nebrasco: 1 página(s) em RDprint1" "$dir/gui.txt" || { cat "$dir/gui.txt"; exit 1; }
echo "gui road ran on an X server"
