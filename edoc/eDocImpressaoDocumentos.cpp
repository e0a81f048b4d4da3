// The CT-e documents dialog (see eDocImpressaoDocumentos.h).
#include "edoc/eDocImpressaoDocumentos.h"

#include "edoc/Aviso.h"
#include "edoc/eDoc.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// Shown by executarModelos in two cases: when a row's document type cannot be read and when its
// stored queries fail the check.
constexpr const char* kProblemasModelo = "Problemas ao buscar o modelo. Verifique o cadastro de modelos!";

// The CT-es of the dialog: those of key 16 that are normal or substitute
// CT-es.
#define NF_CTE_DIALOGO                                                            \
  "   C.ID_CTE IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 16)\n" \
  "   AND NVL(C.TIPO_CTE, 0) IN (0, 3)\n"

// The CT-e's trip is subcontracted to a carrier that is none of the group's
// companies (their tax numbers compared as digits).
#define NF_CTE_SUBCONTRATADO                                                                   \
  "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CTE_VIAGEM V, KORVA_FIS.CTE_VIAGEM_PEDIDO VIP\n"        \
  "                WHERE V.ID_CTE_VIAGEM = VIP.ID_CTE_VIAGEM\n"                                    \
  "                  AND (VIP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO OR VIP.ID_CTE = C.ID_CTE)\n" \
  "                  AND V.SUBCONTRATACAO = 1)\n"                                                \
  "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ENTIDADE SE, KORVA_FIS.EMPRESA EP\n"                \
  "                    WHERE SE.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE\n"                      \
  "                      AND KORVA.SO_NUMERO(SE.CPF_CNPJ) = KORVA.SO_NUMERO(EP.CGC))\n"

// Each SELECT of kFontes ends with these four columns, so the UNION ALL branches line up by
// position. B_VisualizaClick reads the last three for its authorisation check, and executarModelos
// puts ID_CTE under key 17.
#define NF_COLUNAS_CTE "C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO"

// Where each kind's rows come from, in the kinds' table order.
struct FonteDocumentoCTe {
  const char* tipo;
  // For a template kind the text ends in "AND " and is only valid once SqlDocumentosCTe appends
  // the folder condition. For the other kinds it is already complete.
  const char* sql;
};
constexpr FonteDocumentoCTe kFontes[] = {
    {"CO",
     "SELECT M.ID_MODELO_DOCUMENTO, 'CO' TIPO, M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO, M.MODELO,\n"
     "       M.TIPO TIPO_DOCUMENTO, M.DESCRICAO, " NF_COLUNAS_CTE "\n"
     "  FROM KORVA_FIS.CTE C, KORVA_VEN.PARAMETROS PV, KORVA.MODELO_DOCUMENTO M\n"
     " WHERE" NF_CTE_DIALOGO
     "   AND PV.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
     "   AND M.ID_MODELO_DOCUMENTO = PV.ID_MODELO_DOCUMENTO_CONTRATO\n"
     NF_CTE_SUBCONTRATADO
     "   AND "},
    {"DE",
     "SELECT M.ID_MODELO_DOCUMENTO, 'DE' TIPO, M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO, M.MODELO,\n"
     "       M.TIPO TIPO_DOCUMENTO, M.DESCRICAO, " NF_COLUNAS_CTE "\n"
     "  FROM KORVA_FIS.CTE C, KORVA_VEN.DOCUMENTOS_TRANSPORTADORA DT, KORVA.MODELO_DOCUMENTO M\n"
     " WHERE" NF_CTE_DIALOGO
     "   AND DT.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
     "   AND DT.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE,\n"
     "                               2, C.RECEBEDOR_ID_ENTIDADE, 3, C.DESTINATARIO_ID_ENTIDADE,\n"
     "                               4, C.TOMADOR_ID_ENTIDADE)\n"
     "   AND M.ID_MODELO_DOCUMENTO = DT.ID_MODELO_DOCUMENTO\n"
     "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.CTE S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)\n"
     "   AND "},
    {"CA",
     "SELECT NULL ID_MODELO_DOCUMENTO, 'CA' TIPO, NULL NOME_ARQUIVO, NULL MODELO, NULL TIPO_DOCUMENTO,\n"
     "       NULL DESCRICAO, " NF_COLUNAS_CTE "\n"
     "  FROM KORVA_FIS.CTE C\n"
     " WHERE" NF_CTE_DIALOGO
     "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CTE_CARTA_FRETE CF WHERE CF.ID_CTE = C.ID_CTE)\n"
     NF_CTE_SUBCONTRATADO},
    {"AB",
     "SELECT NULL ID_MODELO_DOCUMENTO, 'AB' TIPO, NULL NOME_ARQUIVO, NULL MODELO, NULL TIPO_DOCUMENTO,\n"
     "       NULL DESCRICAO, " NF_COLUNAS_CTE "\n"
     "  FROM KORVA_FIS.CTE C\n"
     " WHERE" NF_CTE_DIALOGO
     "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A, KORVA_FIS.CTE_VIAGEM_PEDIDO VIP\n"
     "                WHERE A.ID_CTE_VIAGEM = VIP.ID_CTE_VIAGEM\n"
     "                  AND (VIP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO OR VIP.ID_CTE = C.ID_CTE))\n"},
};
// The assertion compares counts only; the order has to be kept by hand, because SqlDocumentosCTe
// pairs the two tables by index. If "DE" and "CA" changed places in one table alone, the open "AND
// " of "DE" would get no condition, and "CA" would get one on the alias M, which its FROM does not
// have.
static_assert(std::size(kFontes) == std::size(kTiposDocumentoCTe));

// Trimmed so that comparisons with codes such as "CO", "A" or "R" do not depend on blanks around
// the stored value.
std::string Texto(db::TDataSet& d, const char* campo) { return core::Trim(d.FieldByName(campo).AsString()); }

}  // namespace

// Joins the sources with UNION ALL and wraps them in an outer SELECT, so that one ORDER BY covers
// all the branches. Within a CT-e the kinds come out alphabetically: AB, CA, CO, DE.
std::string SqlDocumentosCTe() {
  std::string sql = "SELECT D.*\n  FROM (";
  for (size_t i = 0; i < std::size(kFontes); ++i) {
    if (i > 0) sql += "        UNION ALL\n";
    sql += kFontes[i].sql;
    // The templates must be in the user's folders.
    if (kTiposDocumentoCTe[i].modelo) sql += ModelosDoUsuario("M.ID_GRUPO_DOCUMENTO_PASTA") + "\n";
  }
  sql += "       ) D\n ORDER BY D.ID_CTE, D.TIPO";
  return sql;
}

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(ui::TComponent* owner)
    : TF_ImprimeDocumento(owner, kMotorDocumentosCTe) {
  Name = "F_eDocImpressaoDocumentos";
  SetCaption("Impressão de Documentos");
  Width = 330;
  Height = 170;
  // The template picker and its parameter panel are the template dialog's:
  // here the rows choose the templates, and the templates read the CT-e
  // from the key list.
  for (ui::TControl* c : {static_cast<ui::TControl*>(edtDocumento), static_cast<ui::TControl*>(btnDocumento),
                          static_cast<ui::TControl*>(lblDocumento), static_cast<ui::TControl*>(gbParametros)})
    c->SetVisible(false);
  // Four boxes, 24 apart, land at 40, 64, 88 and 112. A fifth would start at 136 and need a taller
  // form than the 170 set above.
  int topo = 40;
  for (const TTipoDocumentoCTe& t : kTiposDocumentoCTe) {
    auto* caixa = ui::Place<ui::TCheckBox>(*this, this, t.caixa);
    caixa->SetCaption(t.legenda);
    caixa->Left = 16;
    caixa->Top = topo;
    caixa->Width = 220;
    topo += 24;
  }
  // These lookups go by component name, so they must come after the loop that places the boxes;
  // before it they would yield null pointers.
  chkContrato = Caixa("CO");
  chkDeclaracao = Caixa("DE");
  chkCartaFrete = Caixa("CA");
  chkAbastecimento = Caixa("AB");
  // Only prepared here. FormShow opens it, so the CT-es must be under key 16 before the dialog is
  // shown.
  consulta::Prepara(ppQ_Reports, "ppQ_Reports", SqlDocumentosCTe());
}

// Goes from the kind's code to the component name in kTiposDocumentoCTe. A code outside that table
// gives nullptr, so callers that pass a row's TIPO test the result, while those that walk the
// table itself use it directly.
ui::TCheckBox* TF_eDocImpressaoDocumentos::Caixa(const std::string& tipo) const {
  for (const TTipoDocumentoCTe& t : kTiposDocumentoCTe)
    if (tipo == t.tipo) return dynamic_cast<ui::TCheckBox*>(FindComponent(t.caixa));
  return nullptr;
}

// Follows the cursor of ppQ_Reports, as ModeloAtual does, so the row where executarModelos stands
// decides the template. With the query closed or empty there is no current row and the answer is
// 0.
double TF_eDocImpressaoDocumentos::IdModeloAtual() {
  if (!ppQ_Reports.Active() || ppQ_Reports.IsEmpty()) return 0;
  return ppQ_Reports.FieldByName("ID_MODELO_DOCUMENTO").AsFloat();
}

// Requeries on each showing, then clears every box and enables and ticks those with at least one
// row. Rows CO, CO, AB leave the contract and fuelling boxes ticked, and the other two unticked
// and disabled.
void TF_eDocImpressaoDocumentos::FormShow(ui::TObject* Sender) {
  TF_ImprimeDocumento::FormShow(Sender);
  consulta::Reabre(ppQ_Reports);
  for (const TTipoDocumentoCTe& t : kTiposDocumentoCTe) {
    Caixa(t.tipo)->SetChecked(false);
    Caixa(t.tipo)->SetEnabled(false);
  }
  for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next())
    if (ui::TCheckBox* caixa = Caixa(Texto(ppQ_Reports, "TIPO"))) {
      caixa->SetEnabled(true);
      caixa->SetChecked(true);
    }
  Software = detectarEditorTexto();
}

// Serves both buttons: B_ImprimeClick forwards its Sender, and comparing that with B_Imprime tells
// printing from preview. Both checks finish before the first document is produced.
void TF_eDocImpressaoDocumentos::B_VisualizaClick(ui::TObject* Sender) {
  const bool imprime = Sender == B_Imprime;
  bool algum = false;
  for (const TTipoDocumentoCTe& t : kTiposDocumentoCTe) algum = algum || Caixa(t.tipo)->Checked();
  if (!algum) {
    Aviso("É Necessário Informar um Tipo de Documento!");
    return;
  }
  // Any listed CT-e, whatever its kinds: one in normal emission must be
  // authorised; a contingency one passes.
  for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next()) {
    const db::TField& forma = ppQ_Reports.FieldByName("FORMA_EMISSAO");
    if (Texto(ppQ_Reports, "SITUACAO") != "A" && !forma.IsNull() && forma.AsInteger() == 1) {
      Aviso("O CT-e " + Texto(ppQ_Reports, "NUMERO_DOCUMENTO") +
            " Não esta com situação Autorizada! Por favor Verifique.");
      return;
    }
  }
  if (chkContrato->Checked() || chkDeclaracao->Checked()) executarModelos(imprime, Sender);
  TF_eDoc* gerenciador = Gerenciador ? Gerenciador : F_eDoc;
  if (chkCartaFrete->Checked()) {
    if (!gerenciador) TF_eDoc::PassoIndisponivel("imprimeCartaFrete");
    gerenciador->imprimeCartaFrete(imprime);
  }
  if (chkAbastecimento->Checked()) {
    if (!gerenciador) TF_eDoc::PassoIndisponivel("previewAbastecimentoViagem");
    gerenciador->previewAbastecimentoViagem(imprime);
  }
  ui::MessageBoxFlags("Processo Concluído!", ".:: Aviso ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
}

// Produces one document for each ticked "CO" or "DE" row, in query order. The counters and the
// list of open documents are reset first, so nothing carries over from an earlier run of the same
// dialog.
void TF_eDocImpressaoDocumentos::executarModelos(bool imprime, ui::TObject* Sender) {
  cont = 0;
  DocOpenOffice.clear();
  PrimeiraCopiaModelo = 0;
  // The suite serves the whole run; a print run closes it at the end.
  if (Software != "NENHUM") iniciarOpenOffice();
  // Runs on an exception too, so a failed print run also closes the editors. After a preview they
  // stay open for the user to read.
  core::ScopeGuard fecha([this, imprime] {
    if (imprime) fecharEditores();
  });
  for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next()) {
    const std::string tipo = Texto(ppQ_Reports, "TIPO");
    ui::TCheckBox* caixa = Caixa(tipo);
    // "CA" and "AB" rows have no template; B_VisualizaClick passes those kinds to the manager
    // after this loop.
    if ((tipo != "CO" && tipo != "DE") || !caixa || !caixa->Checked()) continue;
    // Key 17 must hold this row's CT-e alone. Without the clearing, a template would also pick up
    // the CT-es of the rows before it.
    LimpaClausulaIn(17);
    InsereClausulaIn(17, ppQ_Reports.FieldByName("ID_CTE").Value());
    ++cont;
    // Being local to the loop body, this guard drops the row's queries at the end of each pass,
    // also on continue or an exception, and always before the editors are closed by the outer
    // guard.
    core::ScopeGuard destroi([this] { destruirConsultasModelo(); });
    std::string tipoDocumento;
    try {
      tipoDocumento = Texto(ppQ_Reports, "TIPO_DOCUMENTO");
    } catch (const core::EAbort&) {
      // Caught ahead of the general handler so that an abort ends the run instead of being
      // reported as a template problem.
      throw;
    } catch (const std::exception&) {
      Aviso(kProblemasModelo);
    }
    // Stored SQL that is not one SELECT is never run.
    if (!consultasValidas()) {
      Aviso(kProblemasModelo);
      continue;
    }
    if (tipoDocumento == "R") {
      if (imprime) imprimirRelatorioModelo(Sender);
      else visualizarRelatorioModelo(Sender);
    } else if (imprime) {
      imprimirDocumento(Sender);
    } else {
      visualizarDocumento(Sender);
    }
  }
}

}  // namespace nf::edoc
