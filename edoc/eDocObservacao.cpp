// Observations: the manager's observation query and its invoice side (the
// selection check, loading the first invoice's text), and the dialog that
// edits the text and writes it to the selected documents.
#include "edoc/eDocObservacao.h"

#include "edoc/eDoc.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

// Lets the user read and change the observation text of selected fiscal documents. The manager
// checks the invoice selection, loads the first invoice's text into Q_Observacoes and shows the
// dialog, whose memo is bound to that query. On save, the TIPO of the loaded row picks a
// DestinoObservacao, and GravaObservacao writes the memo's text to the eligible selected rows in
// one transaction. Both sides share the manager's query and selection, so F_eDoc must exist before
// the dialog is constructed.
TF_eDocObservacao* F_eDocObservacao = nullptr;

namespace {

// TIPO tags the table a row came from, and gravaObservacoes() later chooses the save by it. A
// parameter left null switches its branch off, because "= NULL" matches no row in SQL.
const char* const kSqlObservacoes =
    "SELECT 'ne' TIPO, NE.OBSERVACOES_ADICIONAIS OBSERVACOES, NE.ID_NOTA_FISCAL ID\n"
    "  FROM KORVA_MAT.NOTA_ENTRADA NE\n"
    " WHERE NE.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "UNION ALL\n"
    "SELECT 'ns' TIPO, NS.OBSERVACOES_CORPO OBSERVACOES, NS.ID_NOTA_FISCAL ID\n"
    "  FROM KORVA_MAT.NOTA_SAIDA NS\n"
    " WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "UNION ALL\n"
    "SELECT 'ct' TIPO, C.OBSERVACOES_GERAIS OBSERVACOES, C.ID_CTE ID\n"
    "  FROM KORVA_FIS.CTE C\n"
    " WHERE C.ID_CTE = :ID_CTE\n"
    "UNION ALL\n"
    "SELECT 'mdf' TIPO, M.INFORMACAO_COMPLEMENTAR OBSERVACOES, M.ID_MDFE ID\n"
    "  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE = :ID_MDFE";

const char* const kSomenteDigitacao = "Somente é permitido alterar observações de notas fiscais em digitaçao!";

// Where one kind of document keeps its observation.
struct DestinoObservacao {
  // These names are pasted into the UPDATE text, since SQL parameters cannot stand for tables or
  // columns.
  const char* tabela;
  const char* coluna;
  const char* chave;          // key column, also the selection's key field
  const char* documento;      // the word of the question for several documents
  const char* campoSituacao;  // the selection's state field; nullptr: every row
};

const DestinoObservacao kEntrada{.tabela = "KORVA_MAT.NOTA_ENTRADA",
                                 .coluna = "OBSERVACOES_ADICIONAIS",
                                 .chave = "ID_NOTA_FISCAL",
                                 .documento = "NFe",
                                 .campoSituacao = "SITUACAO"};
const DestinoObservacao kSaida{.tabela = "KORVA_MAT.NOTA_SAIDA",
                               .coluna = "OBSERVACOES_CORPO",
                               .chave = "ID_NOTA_FISCAL",
                               .documento = "NFe",
                               .campoSituacao = "SITUACAO"};
// The CT-e and manifest pages check their selections themselves.
const DestinoObservacao kCTe{.tabela = "KORVA_FIS.CTE",
                             .coluna = "OBSERVACOES_GERAIS",
                             .chave = "ID_CTE",
                             .documento = "CTe",
                             .campoSituacao = nullptr};
const DestinoObservacao kMDFe{.tabela = "KORVA_FIS.MDFE",
                              .coluna = "INFORMACAO_COMPLEMENTAR",
                              .chave = "ID_MDFE",
                              .documento = "MDFe",
                              .campoSituacao = nullptr};

// With no state field each row counts as editable, and the short circuit keeps a null name away
// from FieldByName.
bool EmDigitacao(const db::TDataSet& q, const char* campoSituacao) {
  return !campoSituacao || q.FieldByName(campoSituacao).AsString() == "D";
}

// The dereference relies on PassoIndisponivel not returning when the manager is absent.
TF_eDoc& Gerenciador() {
  if (!F_eDoc) TF_eDoc::PassoIndisponivel("F_eDoc");
  return *F_eDoc;
}

// Keys are gathered before anything is written, because their number decides between the warning,
// the question and a direct save. With invoices in states D, C and D, two keys are kept, the
// question appears, and the C invoice is left alone.
void GravaObservacao(const DestinoObservacao& destino, db::TDataSet& selecao, const std::string& texto) {
  std::vector<core::Variant> chaves;
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    if (EmDigitacao(selecao, destino.campoSituacao)) chaves.push_back(selecao.FieldByName(destino.chave).Value());
  selecao.First();
  // Only kinds with a state field are warned about here; an empty CT-e or manifest selection runs
  // no UPDATE and shows no message.
  if (chaves.empty() && destino.campoSituacao) {
    ui::MessageDlg(kSomenteDigitacao, ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  if (chaves.size() > 1) {
    const std::string d = destino.documento;
    int resposta = ui::MessageBoxFlags("Atenção! Existe mais de uma " + d +
                                           " selecionada. Esta observação será aplicada em todas " + d +
                                           "´s selecionadas.\rCofirma a operação?",
                                       "Atenção", ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);
    // The default button is No, and any answer but Yes returns before a transaction is opened.
    if (resposta != ui::IDYES) return;
  }
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    // A transaction that is already open is joined, so the Commit or Rollback below ends that one
    // as well.
    if (!banco.InTransaction()) banco.StartTransaction();
    db::TQuery q;
    // For kEntrada this gives UPDATE KORVA_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS =
    // :OBSERVACOES WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL. It is prepared once and executed per
    // key.
    consulta::Prepara(q, "Q_GravaObservacao",
                      std::string("UPDATE ") + destino.tabela + " SET " + destino.coluna +
                          " = :OBSERVACOES WHERE " + destino.chave + " = :" + destino.chave);
    for (const core::Variant& chave : chaves) {
      q.ParamByName("OBSERVACOES").SetAsString(texto);
      q.ParamByName(destino.chave).SetValue(chave);
      q.ExecSQL();
    }
    banco.Commit();
  } catch (const core::EAbort&) {
    // An abort undoes the whole batch and travels on without a message; other errors are shown
    // below and end here, so the caller continues normally.
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    if (banco.InTransaction()) banco.Rollback();
    ui::MessageDlg("Problemas ao gravar Observações!\r" + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

}  // namespace

// --- the manager's side -------------------------------------------------------------------

void TF_eDoc::PreparaObservacoes() {
  consulta::Prepara(Q_Observacoes, "Q_Observacoes", kSqlObservacoes);
  UPD_Observacoes.Name = "UPD_Observacoes";
  // The row comes from a UNION ALL, which cannot be updated directly; cached updates let the memo
  // edit it locally.
  Q_Observacoes.CachedUpdates = true;
  Q_Observacoes.SetUpdateObject(&UPD_Observacoes);
  DS_Observacoes.Name = "DS_Observacoes";
  DS_Observacoes.SetDataSet(&Q_Observacoes);
  btnObservacoes->OnClick = [this](ui::TObject* s) { btnObservacoesRomaneioClick(s); };
}

void TF_eDoc::btnObservacoesRomaneioClick(ui::TObject*) { observacoes(); }

// One cancelled invoice admits the whole selection: D and P are refused, while D, P and C pass.
// GravaObservacao filters by state again, so P and C are still not written. The cursor is left at
// the end, and callers must reposition it.
void TF_eDoc::verificaSelecaoObservacoes(db::TDataSet& selecao) {
  int linhas = 0, foraDigitacao = 0, canceladas = 0;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    ++linhas;
    const std::string s = selecao.FieldByName("SITUACAO").AsString();
    if (s != "D") ++foraDigitacao;
    if (s == "C") ++canceladas;
  }
  if (linhas == 0) {
    ui::MessageDlg("Selecione uma nota para prosseguir!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    core::Abort();
  }
  if (foraDigitacao > 0 && canceladas == 0) {
    ui::MessageDlg(kSomenteDigitacao, ui::TMsgDlgType::mtWarning, ui::mbOK);
    core::Abort();
  }
}

void TF_eDoc::observacoes() {
  // The check aborts on refusal, so nothing below runs and the previously loaded text stays as it
  // was.
  verificaSelecaoObservacoes(selecionarNFe());
  Q_Observacoes.Close();
  db::TQuery& selecao = selecionarNFe();
  // Only the first selected invoice supplies the text shown, even when several will be written.
  selecao.First();
  Q_Observacoes.ParamByName("ID_NOTA_FISCAL").SetValue(selecao.FieldByName("ID_NOTA_FISCAL").Value());
  Q_Observacoes.ParamByName("ID_CTE").SetValue(core::Variant::Null());
  Q_Observacoes.ParamByName("ID_MDFE").SetValue(core::Variant::Null());
  Q_Observacoes.Open();
  auto dialogo = ui::CreateOwned<TF_eDocObservacao>(this);
  F_eDocObservacao = dialogo.get();
  // Declared after dialogo, so it runs first on leaving: the global is cleared before the dialog
  // it points to is destroyed, also when ShowModal throws.
  core::ScopeGuard esquece([] { F_eDocObservacao = nullptr; });
  dialogo->ShowModal();
}

// --- the dialog ---------------------------------------------------------------------------------

TF_eDocObservacao::TF_eDocObservacao(ui::TComponent* owner) : TF_DetailGrid5(owner) {
  Name = "F_eDocObservacao";
  SetCaption("Observações");
  B_Novo->SetVisible(false);
  Label1 = ui::Place<ui::TLabel>(*this, this, "Label1");
  Label1->SetCaption("Observações");
  DBMemo1 = ui::Place<ui::TDBMemo>(*this, this, "DBMemo1");
  DBMemo1->Align = ui::TAlign::alClient;
  DBMemo1->SetDataSource(&Gerenciador().DS_Observacoes);
  DBMemo1->SetDataField("OBSERVACOES");
  SetActiveControl(DBMemo1);
}

TF_eDocObservacao::~TF_eDocObservacao() {
  // Detaches the memo from the manager's data source while both still exist.
  DBMemo1->SetDataSource(nullptr);
  if (F_eDocObservacao == this) F_eDocObservacao = nullptr;
}

// Reads the memo rather than the dataset field. One final line break is dropped: "abc\r\n" becomes
// "abc", and "abc\r\n\r\n" keeps one break. The size test prevents the subtraction from wrapping
// on shorter text.
std::string TF_eDocObservacao::TextoObservacao() const {
  std::string t = DBMemo1->Lines.Text();
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  return t;
}

void TF_eDocObservacao::FormShow(ui::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // This reruns the manager's selection query, so the state tested is the one read as the dialog
  // appears.
  db::TQuery& selecao = Gerenciador().selecionarNFe();
  bool algumaEmDigitacao = false;
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    if (selecao.FieldByName("SITUACAO").AsString() == "D") algumaEmDigitacao = true;
  // The CT-e and manifest pages have no invoice selection: editable there.
  DBMemo1->ReadOnly = !selecao.IsEmpty() && !algumaEmDigitacao;
}

void TF_eDocObservacao::B_GravaClick(ui::TObject*) {
  // The guard closes the dialog on each way out, including a declined question, a reported error
  // or an abort.
  core::ScopeGuard fecha([this] { Close(); });
  gravaObservacoes();
}

void TF_eDocObservacao::gravaObservacoes() {
  TF_eDoc& gerenciador = Gerenciador();
  db::TQuery& q = gerenciador.Q_Observacoes;
  // An inactive or empty query yields an empty kind, which takes the same final branch as "ns".
  const std::string tipo = q.Active() && !q.IsEmpty() ? q.FieldByName("TIPO").AsString() : std::string();
  if (tipo == "ne")
    gravarObservacaoEntrada(gerenciador.selecionarNFe());
  else if (tipo == "ct")
    gravarObservacaoCTe(gerenciador.selecionarCTe());
  else if (tipo == "mdf")
    gravarObservacaoMDFe(gerenciador.selecionarMDFe());
  else
    gravarObservacaoSaida(gerenciador.selecionarNFe());
}

// These four differ only in the destination they pass; the text is read from the memo once and
// applied to all the gathered keys.
void TF_eDocObservacao::gravarObservacaoEntrada(db::TDataSet& Q_Notas) { GravaObservacao(kEntrada, Q_Notas, TextoObservacao()); }
void TF_eDocObservacao::gravarObservacaoSaida(db::TDataSet& Q_Notas) { GravaObservacao(kSaida, Q_Notas, TextoObservacao()); }
void TF_eDocObservacao::gravarObservacaoCTe(db::TDataSet& Q_Notas) { GravaObservacao(kCTe, Q_Notas, TextoObservacao()); }
void TF_eDocObservacao::gravarObservacaoMDFe(db::TDataSet& Q_Notas) { GravaObservacao(kMDFe, Q_Notas, TextoObservacao()); }

}  // namespace nf::edoc
