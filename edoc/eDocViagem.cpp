// The trip page of the manager: its entry point, the MDF-es of the trip
// under the cursor, undoing the billing of CT-es ("Desfazer Manifestação"),
// the CT-e observations, and the load-list page's export and formats.
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocObservacao.h"
#include "edoc/eDocSql.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// Active is tested first, so a closed dataset simply counts as having no rows and callers need not
// open it beforehand.
bool ComLinhas(const db::TDataSet& q) { return q.Active() && !q.IsEmpty(); }

}  // namespace

// Creates the button panel and attaches the dataset and click handlers. It has to run before
// gerenciarViagem opens Q_Viagem, or the amounts would stay unformatted and moving to another trip
// would not trigger the MDF-e check.
void TF_eDoc::CriaComponentesViagem() {
  pnlBotoesViagem = ui::Place<ui::TPanel>(*this, TabSheetViagem, "pnlBotoesViagem");
  pnlBotoesViagem->Align = ui::TAlign::alBottom;
  pnlBotoesViagem->Height = 30;
  // Buttons share one width, so the caller supplies the left edge: the first covers 4 to 144, and
  // the second starts at 148 after a gap of 4.
  auto botao = [this](const std::string& nome, const std::string& legenda, int esquerda) {
    auto* b = ui::Place<ui::TSpeedButton>(*this, pnlBotoesViagem, nome);
    b->SetCaption(legenda);
    b->Left = esquerda;
    b->Width = 140;
    return b;
  };
  btnDesfazerFaturamentoCTe = botao("btnDesfazerFaturamentoCTe", "Desfazer Manifestação", 4);
  btnObservacoesViagem = botao("btnObservacoesViagem", "Observações", 148);
  btnDesfazerFaturamentoCTe->OnClick = [this](ui::TObject* s) { btnDesfazerFaturamentoCTeClick(s); };
  btnObservacoesViagem->OnClick = [this](ui::TObject* s) { btnObservacoesViagemClick(s); };
  Q_Viagem.AfterOpen = [this](db::TDataSet& d) { Q_ViagemAfterOpen(d); };
  Q_Viagem.AfterScroll = [this](db::TDataSet& d) { Q_ViagemAfterScroll(d); };
  Q_Romaneio.AfterOpen = [this](db::TDataSet& d) { Q_RomaneioAfterOpen(d); };
  btnExportaRomaneioExcel->OnClick = [this](ui::TObject* s) { btnExportaRomaneioExcelClick(s); };
  PreparaCartaFrete();
}

// --- entry point ------------------------------------------------------------------------------

void TF_eDoc::gerenciarViagem() {
  MostraPaginaDACTE(TabSheetViagem);
  Q_Viagem.Close();
  Q_Viagem.SQL.SetText(sql::Q_Viagem);
  Q_Viagem.Open();
  if (!ComLinhas(Q_Viagem)) {
    ui::MessageDlg("Nenhum documento eletrônico a ser gerenciado", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  ParametrosAbertos = false;
  Q_Viagem.First();
  PreparaPaginaComManager("cte", Q_Viagem.FieldByName("CNPJ").Value());
  // Remembered before the check so that a later scroll event on the same trip is ignored by
  // Q_ViagemAfterScroll.
  v_id_cte_viagem_atual = static_cast<int>(Q_Viagem.FieldByName("ID_CTE_VIAGEM").AsInteger());
  verificarMDFeViagem(0, v_id_cte_viagem_atual);
  ShowModal();
}

// FindField yields null for a column the query lacks, so the formats apply only to those present.
void TF_eDoc::Q_ViagemAfterOpen(db::TDataSet& DataSet) {
  for (const char* campo : {"VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERVICO_TOTAL"})
    if (db::TField* f = DataSet.FindField(campo)) f->DisplayFormat = "#,0.00";
}

// Repeats the MDF-e check only when the cursor reaches a different trip. Moving between two CT-es
// of trip 10 does nothing; moving on to trip 11 checks once. It also stays idle while the
// load-list tab is visible, while the dataset is not in browse state, and on rows without a trip
// key.
void TF_eDoc::Q_ViagemAfterScroll(db::TDataSet& DataSet) {
  if (TabSheetRomaneio->TabVisible) return;
  if (DataSet.IsEmpty() || DataSet.State() != db::TDataSetState::dsBrowse) return;
  const db::TField* f = DataSet.FindField("ID_CTE_VIAGEM");
  if (!f || f->IsNull()) return;
  int viagem = static_cast<int>(f->AsInteger());
  if (viagem == v_id_cte_viagem_atual) return;
  v_id_cte_viagem_atual = viagem;
  verificarMDFeViagem(0, viagem);
}

// --- undo billing -------------------------------------------------------------------------------

void TF_eDoc::btnDesfazerFaturamentoCTeClick(ui::TObject*) {
  VerificaPermissaoFaturarCTe();
  db::TQuery& selecao = selecionarCTe();
  verificaSelecaoFaturamento(selecao);
  if (ui::MessageDlg("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYesNo) != ui::mrYes)
    return;
  // The trip page's ticked rows (also when a load list opened the manager:
  // its current dataset would then be the load list, which has no CT-e).
  std::vector<std::pair<core::Variant, core::Variant>> marcados;
  // The keys are copied out first, so the calls below do not depend on the cursor. A null SEL
  // counts as not ticked.
  for (Q_Viagem.First(); !Q_Viagem.Eof(); Q_Viagem.Next())
    if (!Q_Viagem.FieldByName("SEL").IsNull() && Q_Viagem.FieldByName("SEL").AsInteger() == 1)
      marcados.emplace_back(Q_Viagem.FieldByName("ID_CTE_VIAGEM").Value(), Q_Viagem.FieldByName("ID_CTE").Value());
  habilitarBotoes(false, false);
  try {
    // Every call commits its own work. If the third of five fails, the first two stay undone and
    // the last two are not attempted.
    for (const auto& [viagem, cte] : marcados) desfaturarCTe(viagem, cte);
  } catch (const std::exception&) {
    habilitarBotoes(true, true);
    // Restores the user's ticks before the error is passed on.
    remarcarSelecao(kTipoCTe, selecao);
    throw;
  }
  // The guard enables the buttons again even if the message or the re-marking below throws.
  core::ScopeGuard habilita([this] { habilitarBotoes(true, true); });
  ui::MessageDlg("Processamento Concluído!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  remarcarSelecao(kTipoNFe, selecionarNFe());
}

// An open Q_VerificaFat_NFe_CTe with rows selects the load-list procedure, which takes a fixed 0
// and the CT-e; otherwise the trip key is passed along with the CT-e.
void TF_eDoc::desfaturarCTe(const core::Variant& id_cte_viagem, const core::Variant& id_cte) {
  const bool romaneio = ComLinhas(Q_VerificaFat_NFe_CTe);
  db::TQuery q;
  consulta::Prepara(q, "Q_DesfaturarCTe",
                    {"BEGIN",
                     romaneio ? "  korva_fis.pkg_cte.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte);"
                              : "  korva_fis.pkg_cte.DESFATURAR_CTE(:p_id_viagem, :p_id_cte);",
                     "  COMMIT;", "END;"});
  // The load-list text has no p_id_viagem, so the parameter may be bound only for the other one.
  if (!romaneio) q.ParamByName("p_id_viagem").SetValue(id_cte_viagem);
  q.ParamByName("p_id_cte").SetValue(id_cte);
  q.ExecSQL();
}

// --- observations -------------------------------------------------------------------------------

void TF_eDoc::verificaSelecaoObservacoesCTe(db::TDataSet& selecao) {
  if (selecao.IsEmpty()) {
    Aviso("Selecione um conhecimento para prosseguir!");
    core::Abort();
  }
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    if (selecao.FieldByName("SITUACAO").AsString() != "D") {
      Aviso("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!");
      core::Abort();
    }
}

void TF_eDoc::btnObservacoesViagemClick(ui::TObject*) {
  db::TQuery& selecao = selecionarCTe();
  verificaSelecaoObservacoesCTe(selecao);
  selecao.First();
  Q_Observacoes.Close();
  // The keys of the other document kinds are set to null explicitly, so that no value from an
  // earlier opening remains.
  Q_Observacoes.ParamByName("ID_NOTA_FISCAL").SetValue(core::Variant::Null());
  Q_Observacoes.ParamByName("ID_CTE").SetValue(selecao.FieldByName("ID_CTE").Value());
  Q_Observacoes.ParamByName("ID_MDFE").SetValue(core::Variant::Null());
  Q_Observacoes.Open();
  auto dialogo = ui::CreateOwned<TF_eDocObservacao>(this);
  F_eDocObservacao = dialogo.get();
  // Clears the global pointer on every way out. Declared after the dialog, the guard runs before
  // the dialog is destroyed, so the pointer never outlives it.
  core::ScopeGuard esquece([] { F_eDocObservacao = nullptr; });
  dialogo->ShowModal();
}

// --- the load-list page -----------------------------------------------------------------------

void TF_eDoc::Q_RomaneioAfterOpen(db::TDataSet& DataSet) {
  if (db::TField* f = DataSet.FindField("VALOR_TOTAL")) f->DisplayFormat = "#,0.00";
  if (db::TField* f = DataSet.FindField("PESO_BRUTO")) f->DisplayFormat = "#,0.000";
  if (!DataSet.IsEmpty())
    v_sequencial_romaneio_selecionado = static_cast<int>(DataSet.FieldByName("SEQUENCIAL_ROMANEIO").AsInteger());
}

// Does nothing when the load-list query is closed or has no rows.
void TF_eDoc::btnExportaRomaneioExcelClick(ui::TObject*) {
  if (ComLinhas(Q_Romaneio)) ExportaGridExcel(*DBTVRomaneio);
}

}  // namespace nf::edoc
