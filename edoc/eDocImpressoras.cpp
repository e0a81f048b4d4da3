// The user's printer preference on the manager form: whether documents print
// through one of the document manager's printers, and which; read when the
// form shows, written (and committed) when it closes.
#include "edoc/eDoc.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// Zero stands for "no entity", whether the database user has no employee row or one with a null
// ID_ENTIDADE; the callers test for it.
double EntidadeDoUsuario() {
  db::TQuery q;
  consulta::Prepara(q, "Q_EntidadeUsuario",
                    "SELECT ID_ENTIDADE FROM KORVA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = TRIM(USER)");
  q.Open();
  if (q.IsEmpty() || q.FieldByName("ID_ENTIDADE").IsNull()) return 0;
  return q.FieldByName("ID_ENTIDADE").AsFloat();
}

}  // namespace

void TF_eDoc::carregarPreferenciasImpressao() {
  ComboBoxImpressoras->Items.Clear();
  ComboBoxImpressoras->SetItemIndex(-1);
  // The entity is looked up while it is still 0 and then kept for later calls.
  if (IdEntidadeUsuario == 0) IdEntidadeUsuario = EntidadeDoUsuario();
  // Closing comes before the early return below, so for a user without an entity the query stays
  // inactive and the click, close-up and save code leaves it alone.
  Q_UsuarioPreferencias.Close();
  if (IdEntidadeUsuario == 0) {
    // A user without an entity has no preference row to keep.
    CheckUtilizaImpressaoEdoc->SetChecked(false);
    ComboBoxImpressoras->SetVisible(false);
    return;
  }
  Q_UsuarioPreferencias.ParamByName("id_entidade").SetAsFloat(IdEntidadeUsuario);
  Q_UsuarioPreferencias.Open();
  bool semLinha = Q_UsuarioPreferencias.IsEmpty();
  // A missing row or a null flag counts as "do not use".
  bool utiliza = !semLinha && !Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").IsNull() &&
                 Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").AsInteger() != 0;
  // The row must be open for editing before the check box is touched: the click handler reads the
  // saved printer only in edit or insert state, and would otherwise fall back to the first printer
  // of the list.
  Q_UsuarioPreferencias.Edit();
  if (!utiliza) {
    CheckUtilizaImpressaoEdoc->SetChecked(false);
    ComboBoxImpressoras->SetVisible(false);
  } else if (CheckUtilizaImpressaoEdoc->Checked()) {
    // The box is already checked, so setting it again would change nothing; the handler is called
    // directly to fill the list.
    CheckUtilizaImpressaoEdocClick(CheckUtilizaImpressaoEdoc);
  } else {
    CheckUtilizaImpressaoEdoc->SetChecked(true);  // runs the click handler
  }
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick(ui::TObject*) {
  // The handler also works on the screen alone when there is no preference row open for editing.
  bool preferencia = Q_UsuarioPreferencias.Active() && (Q_UsuarioPreferencias.State() == db::TDataSetState::dsEdit ||
                                                        Q_UsuarioPreferencias.State() == db::TDataSetState::dsInsert);
  if (CheckUtilizaImpressaoEdoc->Checked()) {
    ComboBoxImpressoras->SetVisible(true);
    if (preferencia) Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(1);
    std::string salva = preferencia ? Q_UsuarioPreferencias.FieldByName("IMPRESSORA").AsString() : std::string();
    carregarImpressorasEdoc(ParametrosEmpresa().impressoras_edoc, salva);
  } else {
    ComboBoxImpressoras->Items.Clear();
    ComboBoxImpressoras->SetItemIndex(-1);
    ComboBoxImpressoras->SetVisible(false);
    // IMPRESSORA keeps its value here, so checking the box again before the form closes selects
    // the same printer.
    if (preferencia) Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(0);
  }
}

void TF_eDoc::ComboBoxImpressorasCloseUp(ui::TObject*) {
  db::TQuery& q = Q_UsuarioPreferencias;
  if (q.Active() && (q.State() == db::TDataSetState::dsEdit || q.State() == db::TDataSetState::dsInsert))
    q.FieldByName("IMPRESSORA").SetAsString(ComboBoxImpressoras->Text());
}

// Appends without emptying the list, which must be cleared beforehand. With "A; B;;C" and the
// saved name "B" the items become A, B and C, the blank piece is skipped and index 1 is selected.
// A saved name that is not in the list selects index 0; an empty list selects nothing.
void TF_eDoc::carregarImpressorasEdoc(const std::string& impressoras, const std::string& salva) {
  int escolhida = -1;
  size_t inicio = 0;
  for (;;) {
    size_t p = impressoras.find(';', inicio);
    std::string nome = core::Trim(impressoras.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (!nome.empty()) {
      int i = ComboBoxImpressoras->Items.Add(nome);
      if (escolhida < 0 && nome == salva) escolhida = i;
    }
    if (p == std::string::npos) break;
    inicio = p + 1;
  }
  if (ComboBoxImpressoras->Items.Count() > 0) ComboBoxImpressoras->SetItemIndex(escolhida >= 0 ? escolhida : 0);
}

void TF_eDoc::Q_UsuarioPreferenciasAfterInsert(db::TDataSet& DataSet) {
  DataSet.FieldByName("ID_USUARIO_PREFERENCIAS").SetAsFloat(ProximoValorSequencia("KORVA.SQ_USUARIO_PREFERENCIAS"));
}

void TF_eDoc::Q_UsuarioPreferenciasAfterPost(db::TDataSet& DataSet) {
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  if (!banco.InTransaction()) banco.StartTransaction();
  // If applying or committing throws, the guard rolls the transaction back; it is dismissed once
  // the commit has succeeded.
  core::ScopeGuard desfaz([&banco] { banco.Rollback(); });
  DataSet.ApplyUpdates();
  banco.Commit();
  desfaz.dismiss();
  // The cached change is dropped only after the commit, so a failed write leaves it pending.
  DataSet.CommitUpdates();
}

void TF_eDoc::gravarPreferenciasImpressao() {
  if (!Q_UsuarioPreferencias.Active() || IdEntidadeUsuario == 0) return;
  db::TQuery& q = Q_UsuarioPreferencias;
  if (q.State() == db::TDataSetState::dsBrowse) q.Edit();
  if (CheckUtilizaImpressaoEdoc->Checked()) {
    q.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(1);
    // An empty combo text, as when the company has no printers listed, keeps the printer already
    // stored.
    if (!ComboBoxImpressoras->Text().empty()) q.FieldByName("IMPRESSORA").SetAsString(ComboBoxImpressoras->Text());
  } else {
    q.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(0);
    q.FieldByName("IMPRESSORA").SetAsString("");
  }
  // A new row has no owner yet, so the entity is set before the post.
  q.FieldByName("ID_ENTIDADE").SetAsFloat(IdEntidadeUsuario);
  q.Post();
}

}  // namespace nf::edoc
