// The demo's manual item step.
#include "host/DemoItemServico.h"

namespace host {

void AcrescentaItemServico(std::vector<std::string>& respostas) {
  if (respostas.empty()) return;
  // Invoice 998 is listed last (same day, lowest number; the return 999
  // comes before it); the browser's closing "&Sair" stays last.
  std::string& navegador = respostas[0];
  const std::string sair = ";&Sair";
  size_t fim = navegador.rfind(sair);
  if (fim == std::string::npos || fim + sair.size() != navegador.size()) return;
  navegador.insert(fim, ";#6;&Altera");
  respostas.push_back("F_NotasFiscaisAvulsasItensDetalhe=&Grava");
}

void PreparaItemServico(db::Connection& session) {
  std::vector<db::Bind> nota{db::Bind{"N", kNotaAvulsaDemonstracao}};
  session.Execute(
      "UPDATE KORVA_MAT.NOTA_SAIDA SET DATA_EMISSAO = TRUNC(SYSDATE), DATA_SAIDA = TRUNC(SYSDATE) "
      "WHERE SEQUENCIAL_NOTA_SAIDA = :N",
      nota);
  std::vector<db::Bind> item{db::Bind{"I", kItemAvulsoDemonstracao}};
  session.Execute(
      "UPDATE KORVA_MAT.ITEM_NOTA_SERVICO SET ICMS = NULL, SITUACAO_TRIBUTARIA_COFINS = '99' "
      "WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :I",
      item);
}

}  // namespace host
