// The number-voiding window: its definition, the checks of the entry row,
// the request to the document manager and the register of accepted ranges.
#include "edoc/eDocInutilizacao.h"

#include "edoc/ClienteEDoc.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

namespace {

using consulta::Prepara;
using consulta::Texto;

// Module-wide values: they outlive every window.
double& FlagNFSe() {
  // The value must be 0 or 1. The request treats anything but zero as "nfse", while the register
  // query compares with exactly 0 and exactly 1, so another value would show no rows.
  static double flag = 0;
  return flag;
}
// Empty until a protocol is set. A refused request does not touch it, so the protocol of the last
// accepted one remains readable, as does its message below.
std::string& UltimoProtocolo() {
  static std::string s;
  return s;
}
std::string& UltimoRetorno() {
  static std::string s;
  return s;
}

// The flag parameter switches one half of the union on and the other off. With 0 the register
// lists the company's ranges of all series; with 1 it keeps those whose series equals SERIE_NFSE
// in the sales parameters. Rows without a protocol are left out in both cases, and the newest come
// first.
const char* const kSqlInutilizacoes =
    "SELECT I.ID_INUTILIZACAO_NFE, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, I.DATA_CRIACAO,\n"
    "       I.USUARIO_CRIACAO, I.MOTIVO, I.CODIGO_EMPRESA, I.NUMERO_PROTOCOLO, I.INDICADOR_OPERACAO,\n"
    "       SUBSTR(I.MOTIVO, 1, 250) MOTIVO_FORMATADO\n"
    "  FROM KORVA_MAT.INUTILIZACAO_NFE I\n"
    " WHERE I.NUMERO_PROTOCOLO IS NOT NULL\n"
    "   AND I.CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND :NOTA_SERVICO_ELETRONICA = 0\n"
    "UNION\n"
    "SELECT I.ID_INUTILIZACAO_NFE, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, I.DATA_CRIACAO,\n"
    "       I.USUARIO_CRIACAO, I.MOTIVO, I.CODIGO_EMPRESA, I.NUMERO_PROTOCOLO, I.INDICADOR_OPERACAO,\n"
    "       SUBSTR(I.MOTIVO, 1, 250) MOTIVO_FORMATADO\n"
    "  FROM KORVA_MAT.INUTILIZACAO_NFE I, KORVA_VEN.PARAMETROS P\n"
    " WHERE I.NUMERO_PROTOCOLO IS NOT NULL\n"
    "   AND I.CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND P.CODIGO_EMPRESA = I.CODIGO_EMPRESA\n"
    "   AND I.SERIE = P.SERIE_NFSE\n"
    "   AND :NOTA_SERVICO_ELETRONICA = 1\n"
    " ORDER BY DATA_CRIACAO DESC";

const char* const kSqlEntrada =
    "SELECT NUMERO_INICIAL, NUMERO_FINAL, SUBSTR(MOTIVO, 1, 60) MOTIVO, SERIE, DATA_CRIACAO,\n"
    "       NUMERO_PROTOCOLO, USUARIO_CRIACAO, ID_INUTILIZACAO_NFE, CODIGO_EMPRESA, INDICADOR_OPERACAO\n"
    "  FROM KORVA_MAT.INUTILIZACAO_NFE\n"
    " WHERE ID_INUTILIZACAO_NFE = :id_inutilizacao_nfe";

// The date and the user come from the database at the moment of the insert, so the entry row need
// not fill them. The other parameters carry the names of the row's fields, from which the update
// object takes their values.
const char* const kSqlInsereInutilizacao =
    "INSERT INTO KORVA_MAT.INUTILIZACAO_NFE\n"
    "  (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO,\n"
    "   CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO)\n"
    "VALUES\n"
    "  (:ID_INUTILIZACAO_NFE, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER, :MOTIVO,\n"
    "   :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :INDICADOR_OPERACAO)";

// The year is the database server's, in two digits. The join gives no row when the company is
// missing from either table.
const char* const kSqlParametros =
    "SELECT TO_CHAR(SYSDATE, 'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO,\n"
    "       P.EDOC_SENHA, KORVA.SO_NUMERO(E.CGC) CNPJ\n"
    "  FROM KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA E\n"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA";

// Shows the message and returns, unlike Recusa below.
void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// Does not return: the abort raises a silent exception after the message, so the checks that call
// it need no return of their own.
void Recusa(const std::string& texto, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtError) {
  ui::MessageDlg(texto, tipo, ui::mbOK);
  core::Abort();
}

// Everything up to and including the first comma goes (nothing without one).
std::string AposVirgula(const std::string& texto) {
  size_t p = texto.find(',');
  return p == std::string::npos ? texto : texto.substr(p + 1);
}

}  // namespace

// --- module-wide values ---------------------------------------------------------------

void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica) {
  // The register picks the value up the next time the form shows, while a request reads it when it
  // is sent; set it before showing the window so that both agree.
  FlagNFSe() = pnota_servico_eletronica;
}
double TF_Inutilizacao_eDoc::tipoInutilizacao() { return FlagNFSe(); }
void TF_Inutilizacao_eDoc::setarProtocolo(const std::string& numero_protocolo) {
  UltimoProtocolo() = numero_protocolo;
}
void TF_Inutilizacao_eDoc::setarRetorno(const std::string& retorno_edoc) { UltimoRetorno() = retorno_edoc; }
const std::string& TF_Inutilizacao_eDoc::protocolo() { return UltimoProtocolo(); }
const std::string& TF_Inutilizacao_eDoc::retorno() { return UltimoRetorno(); }

// --- definition ---------------------------------------------------------------------------

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(ui::TComponent* owner)
    : TF_DetailGrid5(owner), DS_Inutilizacoes(&Q_Inutilizacoes), DS_inutilizacaoEdoc(&Q_inutilizacaoEdoc) {
  Name = "F_Inutilizacao_eDoc";
  SetCaption("Inutilização");
  B_Novo->SetVisible(false);
  B_Grava->SetCaption("&Inutilizar");
  B_Grava->Hint = "Inutiliza faixa de numeração";
  // The toolbar's translations would give "&Grava" back.
  siLang_F_DetailGrid5->Add("B_Grava", "Caption", "&Inutilizar", "", "");

  Prepara(Q_Inutilizacoes, "Q_Inutilizacoes", kSqlInutilizacoes);
  Prepara(Q_inutilizacaoEdoc, "Q_inutilizacaoEdoc", kSqlEntrada);
  upd_inutilizacaoEdoc.Name = "upd_inutilizacaoEdoc";
  upd_inutilizacaoEdoc.InsertSQL.SetText(kSqlInsereInutilizacao);
  // With cached updates a post only keeps the row in memory; the insert statement runs at
  // ApplyUpdates, after the document manager has accepted the range.
  Q_inutilizacaoEdoc.CachedUpdates = true;
  Q_inutilizacaoEdoc.SetUpdateObject(&upd_inutilizacaoEdoc);
  DS_Inutilizacoes.Name = "DS_Inutilizacoes";
  DS_inutilizacaoEdoc.Name = "DS_inutilizacaoEdoc";

  pnlEntrada = ui::Place<ui::TPanel>(*this, this, "pnlEntrada");
  pnlEntrada->Align = ui::TAlign::alTop;
  auto rotulo = [this](const char* nome, const char* legenda) {
    auto* l = ui::Place<ui::TLabel>(*this, pnlEntrada, nome);
    l->SetCaption(legenda);
    return l;
  };
  auto edicao = [this](const char* nome, const char* campo) {
    auto* e = ui::Place<ui::TDBEdit>(*this, pnlEntrada, nome);
    e->SetDataSource(&DS_inutilizacaoEdoc);
    e->SetDataField(campo);
    return e;
  };
  lblSerie = rotulo("lblSerie", "Série");
  DBEdit1 = edicao("DBEdit1", "SERIE");
  lblFaixaInicial = rotulo("lblFaixaInicial", "Faixa Inicial");
  DBEdit2 = edicao("DBEdit2", "NUMERO_INICIAL");
  lblFaixaFinal = rotulo("lblFaixaFinal", "Faixa Final");
  DBEdit3 = edicao("DBEdit3", "NUMERO_FINAL");
  lblMotivo = rotulo("lblMotivo", "Motivo");
  DBEdit4 = edicao("DBEdit4", "MOTIVO");
  // Matches the entry query, which cuts MOTIVO to 60 characters.
  DBEdit4->MaxLength = 60;
  lblOperacao = rotulo("lblOperacao", "Operação");
  cmbOperacao = ui::Place<ui::TComboBox>(*this, pnlEntrada, "cmbOperacao");
  cmbOperacao->Style = ui::TComboBoxStyle::csDropDownList;
  cmbOperacao->Items.Add("0 - Entrada");
  cmbOperacao->Items.Add("1 - Saída");
  // The item index doubles as the stored INDICADOR_OPERACAO, so the order of the two items must
  // stay 0 for entry, 1 for exit.
  cmbOperacao->SetItemIndex(1);  // before its change handler is bound

  cxGrid1 = ui::Place<ui::TcxGrid>(*this, this, "cxGrid1");
  cxGrid1->Align = ui::TAlign::alClient;
  cxGrid1DBTableView1 = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->SetDataSource(&DS_Inutilizacoes);
  cxGrid1->ActiveView = cxGrid1DBTableView1;
  // The columns are created with editing off, because the register only displays ranges and new
  // ones come in through the entry row.
  struct Coluna {
    const char* nome;
    const char* campo;
    const char* legenda;
  };
  for (const Coluna& c : {Coluna{.nome = "cxGrid1Serie", .campo = "SERIE", .legenda = "Série"},
                          Coluna{.nome = "cxGrid1FaixaInicial", .campo = "NUMERO_INICIAL", .legenda = "Faixa Inicial"},
                          Coluna{.nome = "cxGrid1FaixaFinal", .campo = "NUMERO_FINAL", .legenda = "Faixa Final"},
                          Coluna{.nome = "cxGrid1Motivo", .campo = "MOTIVO_FORMATADO", .legenda = "Motivo"},
                          Coluna{.nome = "cxGrid1Data", .campo = "DATA_CRIACAO", .legenda = "Data"},
                          Coluna{.nome = "cxGrid1Protocolo", .campo = "NUMERO_PROTOCOLO", .legenda = "Protocolo"},
                          Coluna{.nome = "cxGrid1Usuario", .campo = "USUARIO_CRIACAO", .legenda = "Usuário"},
                          Coluna{.nome = "cxGrid1Operacao", .campo = "INDICADOR_OPERACAO", .legenda = "Operação"}})
    cxGrid1DBTableView1->CreateColumn(c.nome, c.campo, c.legenda)->Editing = false;

  Cliente.IdHTTP1.Request.Accept = "text/html, */*";
  Cliente.IdHTTP1.Request.ContentLanguage.clear();

  SetActiveControl(DBEdit1);
  // Bound after the combo exists, since the handler reads its item index.
  Q_inutilizacaoEdoc.AfterInsert = [this](db::TDataSet& d) { Q_inutilizacaoEdocAfterInsert(d); };
  cmbOperacao->OnChange = [this](ui::TObject* s) { cmbOperacaoChange(s); };
  cmbOperacao->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { cmbOperacaoKeyDown(s, k, sh); };
  cmbOperacao->OnKeyPress = [this](ui::TObject* s, char32_t& k) { cmbOperacaoKeyPress(s, k); };
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() {
  // The queries and data sources are members and are destroyed before the base class is. The
  // handler and the controls are detached first so that nothing still refers to them during the
  // rest of the teardown.
  Q_inutilizacaoEdoc.AfterInsert = nullptr;
  for (ui::TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4}) e->SetDataSource(nullptr);
  cxGrid1DBTableView1->SetDataSource(nullptr);
}

// --- handlers ---------------------------------------------------------------------------------

void TF_Inutilizacao_eDoc::FormShow(ui::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  Q_Inutilizacoes.Close();
  // The parameters are set between the close and the open, so each showing of the form uses the
  // current company and the current kind of invoice.
  Q_Inutilizacoes.ParamByName("codigo_empresa").SetValue(RetornaEmpresa());
  Q_Inutilizacoes.ParamByName("NOTA_SERVICO_ELETRONICA").SetAsFloat(FlagNFSe());
  Q_Inutilizacoes.Open();
  // No value is given for id_inutilizacao_nfe: the query is opened to provide an empty entry row,
  // not to load an existing range.
  Q_inutilizacaoEdoc.Close();
  Q_inutilizacaoEdoc.Open();
}

void TF_Inutilizacao_eDoc::Q_inutilizacaoEdocAfterInsert(db::TDataSet& DataSet) {
  DataSet.FieldByName("ID_INUTILIZACAO_NFE").SetAsFloat(ProximoValorSequencia("korva_mat.sq_inutilizacao_nfe"));
  // The combo is not bound to the field, so its current choice is copied when a row starts; this
  // also covers a choice made before any row existed.
  DataSet.FieldByName("INDICADOR_OPERACAO").SetAsInteger(cmbOperacao->ItemIndex());
}

void TF_Inutilizacao_eDoc::cmbOperacaoChange(ui::TObject*) {
  // Outside insert and edit state the field cannot be written; the choice then waits in the combo
  // for the after-insert handler.
  db::TQuery& q = Q_inutilizacaoEdoc;
  if (q.State() == db::TDataSetState::dsInsert || q.State() == db::TDataSetState::dsEdit)
    q.FieldByName("INDICADOR_OPERACAO").SetAsInteger(cmbOperacao->ItemIndex());
}

// Zeroing the key swallows it, here and in the key-press handler, so the operation is not changed
// from the keyboard by accident.
void TF_Inutilizacao_eDoc::cmbOperacaoKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) { Key = 0; }
void TF_Inutilizacao_eDoc::cmbOperacaoKeyPress(ui::TObject*, char32_t& Key) { Key = 0; }

void TF_Inutilizacao_eDoc::B_GravaClick(ui::TObject*) {
  // The question comes before the field checks, which run only after a yes.
  if (ui::MessageDlg("Deseja realmente Inutilizar essa faixa de numeração?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYesNo) != ui::mrYes)
    return;
  inutiliza();
}

// --- voiding ------------------------------------------------------------------------------------

void TF_Inutilizacao_eDoc::inutiliza() {
  // The typed text reaches the row before it is checked.
  ExecutaOnExit();
  db::TQuery& q = Q_inutilizacaoEdoc;
  // No row started yet: every field is empty.
  const bool semLinha = q.IsEmpty() && q.State() != db::TDataSetState::dsInsert;
  // With no row started the field is not read at all and counts as empty.
  auto vazio = [&q, semLinha](const char* campo) { return semLinha || q.FieldByName(campo).IsNull(); };
  if (vazio("NUMERO_INICIAL")) Recusa("O Campo faixa inicial deve ser preenchido!");
  if (vazio("NUMERO_FINAL")) Recusa("O Campo faixa final deve ser preenchido!");
  if (vazio("SERIE") || core::Trim(Texto(q, "SERIE")).empty()) Recusa("O Campo Série deve ser preenchido!");
  // Equal limits are accepted, which voids a single number: 120 to 120 passes, 120 to 119 is
  // refused.
  if (q.FieldByName("NUMERO_FINAL").AsFloat() < q.FieldByName("NUMERO_INICIAL").AsFloat())
    Recusa("O campo faixa inicial não pode ser maior que o campo faixa final!", ui::TMsgDlgType::mtWarning);
  // The text is read from the edit itself, and the same text that is checked goes into the
  // request.
  const std::string justificativa = DBEdit4->Text();
  if (core::Length(justificativa) < 15) Recusa("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!");
  // A row in browse state must be reopened before the company can be written to it.
  if (q.State() == db::TDataSetState::dsBrowse) q.Edit();
  // The company goes into the row because the insert statement needs it; the request then reads it
  // back from there.
  q.FieldByName("CODIGO_EMPRESA").SetValue(RetornaEmpresa());
  enviarInutilizacao(Texto(q, "NUMERO_INICIAL"), Texto(q, "NUMERO_FINAL"), q.FieldByName("CODIGO_EMPRESA").AsFloat(),
                     Texto(q, "SERIE"), justificativa);
}

void TF_Inutilizacao_eDoc::enviarInutilizacao(const std::string& numeroInicial, const std::string& numeroFinal,
                                             double codigoEmpresa, const std::string& serie,
                                             const std::string& justificativa) {
  // A refusal by the manager throws before the row is posted, so what the user typed stays in the
  // entry row for another try. The error is shown here and goes no further; a silent abort is
  // passed on instead.
  try {
    db::TQuery p;
    Prepara(p, "Q_Parametros", kSqlParametros);
    p.ParamByName("codigo_empresa").SetAsFloat(codigoEmpresa);
    p.Open();
    // Without a parameter row each value is an empty string rather than a field access that fails.
    auto valor = [&p](const char* campo) { return p.IsEmpty() ? std::string() : Texto(p, campo); };
    // Nothing is checked here: a missing row or value makes the request fail.
    Cliente.ConfigurarCredenciais("http://" + valor("EDOC_HOST") + ":" + valor("EDOC_PORTA"), valor("CNPJ"),
                                  valor("EDOC_GRUPO"), valor("EDOC_USUARIO"), valor("EDOC_SENHA"), "");
    std::string ano = valor("ANO");
    // Drops a leading zero, so "07" is sent as "7" and "25" stays "25". Text that is empty or not
    // all digits is sent as it is.
    if (!ano.empty() && ano.find_first_not_of("0123456789") == std::string::npos) ano = std::to_string(std::stoi(ano));
    CamposManager corpo = {{"Grupo", valor("EDOC_GRUPO")}, {"CNPJ", valor("CNPJ")},     {"Ano", ano},
                           {"Serie", serie},               {"NFIni", numeroInicial}, {"NFFin", numeroFinal},
                           {"Justificativa", justificativa}};
    // The same flag that filters the register chooses the manager's service for the request.
    std::string resposta = Cliente.Post(FlagNFSe() != 0 ? "nfse" : "nfe", "inutiliza", corpo);
    // This check must come first: the next call takes whatever it receives as an accepted answer
    // and records it.
    validaException(resposta);
    validaRetornoInutilizacao(resposta);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Erro("Problemas ao inutilizar faixa de numeração!\r" + std::string(e.what()));
  }
}

void TF_Inutilizacao_eDoc::validaException(const std::string& retorno) {
  // The words are searched in an upper-case copy so that their case in the answer does not matter.
  // The accented word goes through the same conversion, so both sides match however the accented
  // letters are treated.
  const std::string maiusculo = core::UpperCase(retorno);
  // An answer is accepted when none of the failure words occurs and the "|102|" marker is present.
  // An empty or unexpected answer therefore counts as a refusal too.
  bool aceita = maiusculo.find("EXCEPTION") == std::string::npos &&
                maiusculo.find("REJEICAO") == std::string::npos &&
                maiusculo.find(core::UpperCase("Rejeição")) == std::string::npos &&
                retorno.find("|102|") != std::string::npos;
  if (aceita) return;
  // The user sees what follows the second comma: "A,B,Texto" gives "Texto". With a single comma
  // the part after it is shown, and with none the whole answer.
  throw core::Exception(AposVirgula(AposVirgula(retorno)));
}

void TF_Inutilizacao_eDoc::validaRetornoInutilizacao(const std::string& retorno) {
  // Both separators become blanks, so the protocol is the text up to the first blank. For example
  // "777|102|X,Feito" turns into "777 102 X,Feito": the protocol is "777", the rest is "102
  // X,Feito", and the message is "Feito", the part after the comma.
  std::string texto = SubstituiTexto(SubstituiTexto(core::Trim(retorno), "|", " "), ";", " ");
  size_t branco = texto.find(' ');
  std::string protocolo = branco == std::string::npos ? texto : texto.substr(0, branco);
  // An answer without any blank is taken as protocol alone and leaves the message empty.
  texto = branco == std::string::npos ? std::string() : texto.substr(branco + 1);
  std::string mensagem = AposVirgula(texto);
  setarProtocolo(protocolo);
  setarRetorno(mensagem);
  db::TQuery& q = Q_inutilizacaoEdoc;
  if (q.State() == db::TDataSetState::dsBrowse) q.Edit();
  // The protocol must be in the row before the post, because the register lists only rows that
  // have one.
  q.FieldByName("NUMERO_PROTOCOLO").SetAsString(protocolo);
  q.Post();
  // Runs the insert for the posted row; CommitUpdates then clears it from the cache so that it is
  // not applied a second time.
  q.ApplyUpdates();
  q.CommitUpdates();
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);
  // Reopening with the parameters set when the form was shown brings the new range into the
  // register.
  Q_Inutilizacoes.Close();
  Q_Inutilizacoes.Open();
  // The entry query starts over empty, ready for another range, which gets its own id from the
  // sequence when its row is inserted.
  Q_inutilizacaoEdoc.Close();
  Q_inutilizacaoEdoc.Open();
}

}  // namespace nf::edoc
