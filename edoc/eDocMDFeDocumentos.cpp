// The manifest page's own buttons ("Encerra" and "Inserir Condutor" on the
// form's bar, "Observações" on the page), the DAMDFE preview and the
// observations of manifests still in typing. The cancellation, e-mail and XML
// export of manifests are the kind table's shared roads (kTipoMDFe).
//
// The preview downloads a PDF only from the manager's own address, after the
// reply was checked, into the private temporary folder.
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocObservacao.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

}  // namespace

// Only the panel and the observations button are created here, the panel first because it is the
// button's parent. btnEncerra and btnInserirCondutor must already exist, since this only attaches
// their handlers.
void TF_eDoc::CriaBotoesMDFe() {
  pnlBotoesMDFe = ui::Place<ui::TPanel>(*this, TabSheetMDFe, "pnlBotoesMDFe");
  pnlBotoesMDFe->Align = ui::TAlign::alBottom;
  pnlBotoesMDFe->Height = 30;
  btnObservacaoMDFe = ui::Place<ui::TSpeedButton>(*this, pnlBotoesMDFe, "btnObservacaoMDFe");
  btnObservacaoMDFe->SetCaption("Observações");
  btnObservacaoMDFe->Left = 4;
  btnObservacaoMDFe->Width = 140;
  btnObservacaoMDFe->OnClick = [this](ui::TObject* s) { btnObservacaoMDFeClick(s); };
  btnEncerra->OnClick = [this](ui::TObject* s) { btnEncerraClick(s); };
  btnInserirCondutor->OnClick = [this](ui::TObject* s) { btnInserirCondutorClick(s); };
}

// --- preview --------------------------------------------------------------------------------

void TF_eDoc::previewMDFe() {
  habilitarBotoes(false, false);
  // Turns the buttons back on however the method ends, including the Abort and the exceptions of
  // the manager calls.
  core::ScopeGuard religa([this] { habilitarBotoes(true, false); });
  db::TQuery& selecao = selecionarMDFe();
  if (selecao.IsEmpty()) {
    Aviso("Nenhum Documento Selecionado para ser Impresso!");
    core::Abort();
  }
  std::string pulados;
  std::vector<std::string> arquivos;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    const std::string s = Texto(selecao, "SITUACAO_MDFE");
    // An empty FORMA_EMISSAO counts as normal issue. A manifest in P with form 1 is therefore
    // skipped, while the same manifest with form 2 is printed.
    const bool contingencia = !selecao.FieldByName("FORMA_EMISSAO").IsNull() &&
                              selecao.FieldByName("FORMA_EMISSAO").AsInteger() != 1;
    if (s != "E" && s != "A" && s != "C" && !contingencia) {
      if (!pulados.empty()) pulados += ", ";
      pulados += Texto(selecao, "NUMERO_MDFE");
      continue;
    }
    const std::string chave = Texto(selecao, "CHAVE_ACESSO");
    // Named after the access key, so the manifests of one preview do not overwrite each other's
    // file before the merge.
    const std::string destino = RetornaPastaTemporaria() + AjustaNomeArquivo(chave) + ".pdf";
    const std::string resposta = Cliente.GetEndereco("mdfe", "imprime", {{"ChaveNota", chave}, {"Url", "1"}});
    // Must come before the download: the reply is used as the address to fetch, and an error reply
    // is not one.
    Cliente.validaException(resposta);
    Cliente.BaixarArquivoManager(resposta, destino);
    arquivos.push_back(destino);
  }
  const std::string recusa =
      "Os Documentos " + pulados + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  // The selection was not empty, so no file here means that every manifest was skipped.
  if (arquivos.empty()) {
    Aviso(recusa);
    return;
  }
  if (!pulados.empty()) {
    Aviso(recusa + "\rOS outros Documentos Selecionados foram impressos!");
    return;
  }
  // The time goes down to the second, which keeps repeated previews apart: one made at 14:07:09
  // ends in 140709. In this format nn stands for minutes, as mm is the month.
  const std::string mesclado =
      MesclaArquivosPDF(arquivos, "MDFe" + core::FormatDateTime("ddmmyyyyhhnnss", core::Now()) + ".pdf");
  if (!AbreArquivo(mesclado)) exibirLog("Não foi possível abrir o arquivo " + mesclado, ui::clRed);
}

// --- observations -------------------------------------------------------------------------------

void TF_eDoc::validarSelecaoObservacaoMDFe(db::TDataSet& selecao) {
  if (selecao.IsEmpty()) {
    Aviso("Selecione um mdfe para prosseguir!");
    core::Abort();
  }
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    if (Texto(selecao, "SITUACAO_MDFE") != "D") {
      Aviso("Somente é permitido alterar observações de MDFe em digitaçao!");
      core::Abort();
    }
}

// All the selected manifests must be in D, but the dialog opens on the observations of the first
// one, hence the First() after the validation has moved the cursor to the end.
void TF_eDoc::btnObservacaoMDFeClick(ui::TObject*) {
  db::TQuery& selecao = selecionarMDFe();
  validarSelecaoObservacaoMDFe(selecao);
  selecao.First();
  Q_Observacoes.Close();
  // The query takes the id of an invoice, a CT-e or a manifest. The other two are set to null so
  // that no value from an earlier use stays in the parameters.
  Q_Observacoes.ParamByName("ID_NOTA_FISCAL").SetValue(core::Variant::Null());
  Q_Observacoes.ParamByName("ID_CTE").SetValue(core::Variant::Null());
  Q_Observacoes.ParamByName("ID_MDFE").SetValue(selecao.FieldByName("ID_MDFE").Value());
  Q_Observacoes.Open();
  auto dialogo = ui::CreateOwned<TF_eDocObservacao>(this);
  F_eDocObservacao = dialogo.get();
  // Declared after dialogo and so destroyed before it: the global pointer is cleared while the
  // dialog still exists and never points to a freed form.
  core::ScopeGuard esquece([] { F_eDocObservacao = nullptr; });
  dialogo->ShowModal();
}

}  // namespace nf::edoc
