// The manager's "Termo Compromisso": the company's commitment-term template
// printed for the load lists behind the invoices ticked on the load-list
// page, through the document-template dialog without showing it.
#include "edoc/Aviso.h"
#include "edoc/ImprimeDocumento.h"
#include "edoc/eDoc.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

void TF_eDoc::btnTermoCompromissoClick(ui::TObject*) {
  if (!Q_ParametrosVendas.Active()) abrirParametrosVendas();
  const bool semModelo = Q_ParametrosVendas.IsEmpty() ||
                         Q_ParametrosVendas.FieldByName("ID_DOCUMENTO_TERMO_COMPROMISSO").IsNull();
  if (semModelo) {
    Aviso("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros Comerciais aba "
          "Faturamento. Verifique!");
    return;
  }
  const double modelo = Q_ParametrosVendas.FieldByName("ID_DOCUMENTO_TERMO_COMPROMISSO").AsFloat();

  // Key list 1: the invoices ticked on the load-list page.
  selecionarNFe();
  db::TQuery romaneios;
  consulta::Prepara(romaneios, "Q_RomaneiosTermo",
                    "SELECT DISTINCT NS.SEQUENCIAL_ROMANEIO\n"
                    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS\n"
                    " WHERE NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
                    "   AND NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
                    "   AND NS.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
                    " ORDER BY NS.SEQUENCIAL_ROMANEIO");
  romaneios.Open();
  std::string lista;
  for (; !romaneios.Eof(); romaneios.Next()) {
    if (!lista.empty()) lista += "\r\n";
    lista += romaneios.Fields()[0].AsString();
  }
  if (lista.empty()) return;

  auto dialogo = ui::CreateOwned<TF_ImprimeDocumento>(this);
  dialogo->ImprimeDocumentoSemTela({{"SEQUENCIAL_ROMANEIO", core::Variant(lista)}}, dialogo->B_Visualiza, modelo);
}

}  // namespace nf::edoc
