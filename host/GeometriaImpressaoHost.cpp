// The host's page geometry for a print export.
#include "host/GeometriaImpressaoHost.h"

#include "platform/host/GeometriaImpressao.h"

namespace host {

// Applies page geometry to print components in two passes, the window's and then the export's,
// with an edible flag read from the orders' products. The query finds its orders through
// KORVA.CLAUSULA_IN, so the rows under key 0 must be in place before the geometry is applied.
int ComestivelDosPedidos(db::Connection& session) {
  auto r = session.Execute(
      "SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL\n"
      "FROM KORVA_MAT.NOTA_SAIDA NOTA\n"
      ", KORVA_VEN.ITEM_SAIDA_PRODUTO ITEM\n"
      ", KORVA_VEN.PRODUTO PROD\n"
      "WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA\n"
      "AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
      "AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE=0)");
  if (r.rows.empty() || r.rows[0][0].IsNull()) return 0;
  return static_cast<int>(r.rows[0][0].AsInt64());
}

void AplicaGeometriaImpressao(db::Connection& session, const std::vector<print::TRDprint*>& componentes,
                              const std::string& exportacao) {
  const TDocumentoImpressao documento = DocumentoDaExportacao(exportacao);
  // Asked once ahead of the loop, so all components share one answer; an export that does not need
  // it passes 0 without a query.
  const int comestivel = PerguntaComestivel(documento, exportacao) ? ComestivelDosPedidos(session) : 0;
  for (print::TRDprint* p : componentes) {
    AplicaGeometria(*p, kGeometriaJanela);
    AplicaGeometria(*p, documento, exportacao, comestivel);
  }
}

}  // namespace host
