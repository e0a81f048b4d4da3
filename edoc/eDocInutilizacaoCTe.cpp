// The CT-e number voiding window: entry checks, the request to the document
// manager, the acceptance rule of its reply and the register of accepted
// ranges.
#include "edoc/eDocInutilizacaoCTe.h"

#include "edoc/ClienteEDoc.h"
#include "edoc/eDoc.h"
#include "forms/PesquisaGlobal5.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf::edoc {

// Drives one modal entry row from typing to an accepted voiding. Choosing a company or an emitter
// writes ID_ENTIDADE_EMIT into the cached row, and that id both filters the grid and supplies the
// tax number that is sent. Confirming runs the entry checks, the request, the verdict on the reply
// and the storing, in that order, because the storing step takes acceptance for granted. A refusal
// shows its message and raises the silent EAbort, which the outer handlers pass on so that no
// second box appears. Function-local statics outlive the window and hold the default emitter and
// the last protocol and message.
double& EmitenteDefaultCTe() {
  static double id = 0;
  return id;
}
std::string& UltimoProtocoloInutilizacaoCTe() {
  static std::string s;
  return s;
}
std::string& UltimoRetornoInutilizacaoCTe() {
  static std::string s;
  return s;
}

namespace {

using consulta::Prepara;

void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// The request's failure: its box, and the silent end of the operation.
[[noreturn]] void Recusa(const std::string& texto) {
  // The box comes first because Abort raises EAbort, which carries no message for the user; the
  // [[noreturn]] above relies on it not coming back.
  Erro(texto);
  core::Abort();
}

// Keeps only the characters 0 to 9, so "1.2/3-4" becomes "1234" and text without digits becomes
// empty, which MesmoContribuinte then refuses.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// The same taxpayer: the same 8-digit root of two company tax numbers, the
// same digits otherwise.
bool MesmoContribuinte(const std::string& a, const std::string& b) {
  // Two missing numbers would compare as equal, so an empty one has to count as no match before
  // any comparison.
  if (a.empty() || b.empty()) return false;
  // With 14 digits on both sides only the root counts: 11222333000181 and 11222333000262 match on
  // 11222333. If either has another length, the whole text must be equal.
  if (a.size() == 14 && b.size() == 14) return a.compare(0, 8, b, 0, 8) == 0;
  return a == b;
}

// Looks an emitter up by its visible code, not its id, and only among carriers flagged to issue
// transport documents. The ordering makes the choice repeatable if a code matches several rows,
// since the caller reads the first one.
const char* const kSqlCarregaEmitente =
    "SELECT ETD.ID_ENTIDADE, ETD.NOME\n"
    "  FROM KORVA_VEN.ENTIDADE ETD, KORVA_VEN.TRANSPORTADORA TR\n"
    " WHERE ETD.ID_ENTIDADE = TR.ID_ENTIDADE\n"
    "   AND TR.GERAR_CONHECIMENTO_TRANSPORTE = 1\n"
    "   AND ETD.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
    " ORDER BY ETD.ID_ENTIDADE";

}  // namespace

// Sets up the queries first, then the controls bound to them, and the events last. The handlers
// are lambdas that hold this window's pointer.
TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(ui::TComponent* owner)
    : TF_DetailGrid5(owner),
      DS_inutilizacaoCTe(&Q_inutilizacaoCTe),
      DS_Inutilizacoes(&Q_Inutilizacoes),
      DS_Empresa(&Q_Empresa) {
  Name = "F_Inutilizacao_CTe";
  SetCaption("Inutilização CTe");
  // The id parameter stays null in this window, so the select returns no row and serves to give
  // the inserted row its fields. NOME is a joined column that edtEmitenteExit fills for display.
  Prepara(Q_inutilizacaoCTe, "Q_inutilizacaoCTe",
          "SELECT N.ID_CTE_INUTILIZACAO, N.SERIE, N.NUMERO_INICIAL, N.NUMERO_FINAL,\n"
          "       substr(n.motivo,1,60) motivo,\n"
          "       N.CODIGO_EMPRESA, N.ID_ENTIDADE_EMIT, N.NUMERO_PROTOCOLO,\n"
          "       EMP.RAZAO_SOCIAL, E.NOME, KORVA.SO_NUMERO(E.CPF_CNPJ) CNPJ\n"
          "  FROM KORVA_FIS.CTE_INUTILIZACAO N, KORVA_FIS.EMPRESA EMP, KORVA_VEN.ENTIDADE E\n"
          " WHERE N.ID_CTE_INUTILIZACAO = :ID_CTE_INUTILIZACAO\n"
          "   AND EMP.CODIGO_EMPRESA (+) = N.CODIGO_EMPRESA\n"
          "   AND E.ID_ENTIDADE (+) = N.ID_ENTIDADE_EMIT");
  upd_inutilizacaoCTe.Name = "upd_inutilizacaoCTe";
  // Creation date and user come from the database session rather than from the client machine. The
  // joined columns of the select are left out because they belong to other tables.
  upd_inutilizacaoCTe.InsertSQL.SetText(
      "INSERT INTO KORVA_FIS.CTE_INUTILIZACAO\n"
      "  (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO,\n"
      "   CODIGO_EMPRESA, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT)\n"
      "VALUES\n"
      "  (:ID_CTE_INUTILIZACAO, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER, :MOTIVO,\n"
      "   :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :ID_ENTIDADE_EMIT)");
  // With cached updates, Post keeps the row in memory; nothing reaches the table until
  // ApplyUpdates runs, after the reply has been accepted.
  Q_inutilizacaoCTe.CachedUpdates = true;
  Q_inutilizacaoCTe.SetUpdateObject(&upd_inutilizacaoCTe);
  // Lists only ranges that have a protocol, newest first. A null emitter matches no row, so the
  // grid is empty until an emitter is known.
  Prepara(Q_Inutilizacoes, "Q_Inutilizacoes",
          "SELECT n.*, substr(n.motivo,1,250) motivo_formatado\n"
          "  FROM korva_fis.cte_inutilizacao n\n"
          " WHERE n.numero_protocolo IS NOT NULL\n"
          "   AND n.id_entidade_emit = :id_entidade_emit\n"
          " ORDER BY n.data_criacao DESC");
  // The quoted aliases are the field names that the combo's KeyField and ListField use below, so
  // they must change together. Code 3 is shown as "( 03) " followed by the name, because to_char
  // keeps a place for the sign.
  Prepara(Q_Empresa, "Q_Empresa",
          "SELECT codigo_empresa \"Empresa\",\n"
          "       '('||to_char(codigo_empresa,'09')||') '||razao_social \"Razão Social\"\n"
          "  FROM korva_fis.empresa\n"
          " WHERE codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)\n"
          " ORDER BY 2");
  Prepara(Q_BuscaEntidade, "Q_BuscaEntidade",
          "SELECT KORVA.SO_NUMERO(CPF_CNPJ) CNPJ, NOME FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID_ENTIDADE");

  B_Novo->SetVisible(false);
  B_Grava->SetCaption("&Inutilizar");
  B_Grava->Hint = "Inutiliza faixa de numeração";
  PanelTopo = ui::Place<ui::TPanel>(*this, this, "PanelTopo");
  DBLookupComboBox1 = ui::Place<ui::TDBLookupComboBox>(*this, PanelTopo, "DBLookupComboBox1");
  DBLookupComboBox1->ListSource = &DS_Empresa;
  DBLookupComboBox1->KeyField = "Empresa";
  DBLookupComboBox1->ListField = "Razão Social";
  edtEmitente = ui::Place<ui::TNumEdit>(*this, PanelTopo, "edtEmitente");
  // The code is an identifier, so it takes no decimals and shows no thousands separator.
  edtEmitente->SetDecimals(0);
  edtEmitente->ShowSeparator = false;
  sbEmitente = ui::Place<ui::TSpeedButton>(*this, PanelTopo, "sbEmitente");
  lblEmitente = ui::Place<ui::TDBText>(*this, PanelTopo, "lblEmitente");
  lblEmitente->SetDataSource(&DS_inutilizacaoCTe);
  lblEmitente->SetDataField("NOME");
  lblEmitente->Font.Color = ui::clNavy;
  // Binds an edit straight to a column of the entry row. What the user types lands in that row,
  // and inutiliza reads it from there, not from the controls.
  auto campo = [this](const char* nome, const char* coluna) {
    auto* e = ui::Place<ui::TDBEdit>(*this, PanelTopo, nome);
    e->SetDataSource(&DS_inutilizacaoCTe);
    e->SetDataField(coluna);
    return e;
  };
  edtSerie = campo("edtSerie", "SERIE");
  edtFaixaInicial = campo("edtFaixaInicial", "NUMERO_INICIAL");
  edtFaixaFinal = campo("edtFaixaFinal", "NUMERO_FINAL");
  edtMotivo = campo("edtMotivo", "MOTIVO");
  cxGridInutilizacoes = ui::Place<ui::TcxGrid>(*this, this, "cxGridInutilizacoes");
  cxGridInutilizacoes->Align = ui::TAlign::alClient;
  // The view is created without a parent control; the grid shows it through ActiveView.
  cxGridInutilizacoesDBTableView1 = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGridInutilizacoesDBTableView1");
  cxGridInutilizacoesDBTableView1->SetDataSource(&DS_Inutilizacoes);
  cxGridInutilizacoes->ActiveView = cxGridInutilizacoesDBTableView1;
  struct Coluna {
    const char* nome;
    const char* campo;
    const char* titulo;
  };
  // Each campo must be a column of Q_Inutilizacoes; MOTIVO_FORMATADO is that query's alias for the
  // reason cut to 250 characters.
  static const Coluna colunas[] = {
      {.nome = "colSerie", .campo = "SERIE", .titulo = "Série"},
      {.nome = "colFaixaInicial", .campo = "NUMERO_INICIAL", .titulo = "Faixa Inicial"},
      {.nome = "colFaixaFinal", .campo = "NUMERO_FINAL", .titulo = "Faixa Final"},
      {.nome = "colMotivo", .campo = "MOTIVO_FORMATADO", .titulo = "Motivo"},
      {.nome = "colData", .campo = "DATA_CRIACAO", .titulo = "Data"},
      {.nome = "colProtocolo", .campo = "NUMERO_PROTOCOLO", .titulo = "Protocolo"},
      {.nome = "colUsuario", .campo = "USUARIO_CRIACAO", .titulo = "Usuário"}};
  for (const Coluna& c : colunas) cxGridInutilizacoesDBTableView1->CreateColumn(c.nome, c.campo, c.titulo);

  // Must be connected before FormShow makes the first insert, which gets its key from this
  // handler.
  Q_inutilizacaoCTe.AfterInsert = [this](db::TDataSet& d) { Q_inutilizacaoCTeAfterInsert(d); };
  Q_inutilizacaoCTe.BeforePost = [this](db::TDataSet& d) { Q_inutilizacaoCTeBeforePost(d); };
  DBLookupComboBox1->OnCloseUp = [this](ui::TObject* s) { DBLookupComboBox1CloseUp(s); };
  edtEmitente->OnExit = [this](ui::TObject* s) { edtEmitenteExit(s); };
  edtEmitente->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { edtEmitenteKeyDown(s, k, sh); };
  sbEmitente->OnClick = [this](ui::TObject* s) { sbEmitenteClick(s); };
}

TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe() {
  // Members are destroyed after this body ends, so the handlers are removed while the window is
  // still whole; otherwise a late event on the query could call into a partly destroyed object.
  Q_inutilizacaoCTe.AfterInsert = nullptr;
  Q_inutilizacaoCTe.BeforePost = nullptr;
}

int TF_Inutilizacao_CTe::EmpresaEscolhida() const {
  core::Variant v = DBLookupComboBox1->KeyValue();
  // No choice becomes 0, which the default-emitter and settings queries then receive as the
  // company key.
  return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsInteger());
}

// The order matters: the empty record is opened first, the company list before its key is
// selected, and the row is created before any emitter is written into it.
void TF_Inutilizacao_CTe::FormShow(ui::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  Q_inutilizacaoCTe.Close();
  // A null key matches nothing, so the record opens empty and the next step inserts a fresh row.
  Q_inutilizacaoCTe.ParamByName("ID_CTE_INUTILIZACAO").Clear();
  Q_inutilizacaoCTe.Open();
  Q_Empresa.Close();
  Q_Empresa.Open();
  core::Variant empresa = RetornaEmpresa();
  if (!empresa.IsNullOrEmpty()) DBLookupComboBox1->SetKeyValue(core::Variant(empresa.AsInteger()));
  NovoRegistroInutilizacao();
  if (!Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").IsNull()) atualizaGrid();
  // An emitter already chosen in the manager window wins over the company's default. F_eDoc can be
  // null, which counts as no emitter.
  const double emitente = F_eDoc ? F_eDoc->Emitente_CTe : 0;
  if (emitente > 0) {
    edtEmitente->SetValue(emitente);
    edtEmitenteExit(edtEmitente);
    if (edtSerie->CanFocus()) edtSerie->SetFocus();
  } else {
    setarEmitenteDefault();
  }
}

// Inserts only when the query holds no row; otherwise it puts the present row into edit state.
// Code that writes fields of the entry row calls it first, because a row being browsed cannot be
// changed.
void TF_Inutilizacao_CTe::NovoRegistroInutilizacao() {
  if (Q_inutilizacaoCTe.IsEmpty())
    Q_inutilizacaoCTe.Insert();
  else
    Q_inutilizacaoCTe.Edit();
}

void TF_Inutilizacao_CTe::Q_inutilizacaoCTeAfterInsert(db::TDataSet& d) {
  // The number is taken when the row is created, so a row that is never stored leaves a gap in the
  // sequence.
  d.FieldByName("ID_CTE_INUTILIZACAO").SetAsFloat(ProximoValorSequencia("korva_fis.sq_cte_inutilizacao"));
}

void TF_Inutilizacao_CTe::Q_inutilizacaoCTeBeforePost(db::TDataSet& d) {
  // Runs at Post and so has the last word over inutiliza: without a default emitter for the
  // company, the range is stored with no company.
  if (EmitenteDefaultCTe() == 0) d.FieldByName("CODIGO_EMPRESA").Clear();
}

// Looks for the flagged carrier whose tax number has the same digits as the company's. The whole
// number must agree here, not just its root.
void TF_Inutilizacao_CTe::setarEmitenteDefault() {
  // Reset first, so that the early return below leaves 0, meaning none found, instead of the
  // previous company's emitter.
  EmitenteDefaultCTe() = 0;
  db::TQuery q;
  consulta::Prepara(q, "Q_EmitenteDefault",
      "SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE\n"
      "  FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.TRANSPORTADORA T, KORVA_FIS.EMPRESA EMP\n"
      " WHERE EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND KORVA.SO_NUMERO(E.CPF_CNPJ) = KORVA.SO_NUMERO(EMP.CGC)\n"
      "   AND T.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1\n"
      " ORDER BY E.ID_ENTIDADE");
  q.ParamByName("CODIGO_EMPRESA").SetAsInteger(EmpresaEscolhida());
  q.Open();
  if (q.IsEmpty()) return;
  NovoRegistroInutilizacao();
  Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").SetValue(q.FieldByName("ID_ENTIDADE").Value());
  EmitenteDefaultCTe() = q.FieldByName("ID_ENTIDADE").AsFloat();
  // Only an edit holding 0 takes the default's code. The exit handler then resolves whatever code
  // the edit shows, so a code already typed replaces the id written above.
  if (edtEmitente->Value() == 0) edtEmitente->SetValue(q.FieldByName("CODIGO_ENTIDADE").AsFloat());
  edtEmitenteExit(edtEmitente);
}

// Turns the typed code into the id and name of the entry row and reloads the grid. Other methods
// call it directly after changing the edit by code, when no exit event occurs.
void TF_Inutilizacao_CTe::edtEmitenteExit(ui::TObject*) {
  const long double codigo = edtEmitente->Value();
  db::TQuery q;
  consulta::Prepara(q, "Q_Emitente", kSqlCarregaEmitente);
  q.ParamByName("CODIGO_ENTIDADE").SetAsFloat(static_cast<double>(codigo));
  q.Open();
  NovoRegistroInutilizacao();
  // An unknown code clears both fields, so the grid empties and inutiliza refuses the entry for
  // lack of an emitter.
  if (q.IsEmpty()) {
    Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").Clear();
    Q_inutilizacaoCTe.FieldByName("NOME").Clear();
  } else {
    Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").SetValue(q.FieldByName("ID_ENTIDADE").Value());
    Q_inutilizacaoCTe.FieldByName("NOME").SetValue(q.FieldByName("NOME").Value());
  }
  atualizaGrid();
}

void TF_Inutilizacao_CTe::edtEmitenteKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == ui::VK_F3) sbEmitente->Click();
}

void TF_Inutilizacao_CTe::sbEmitenteClick(ui::TObject*) {
  if (edtEmitente->CanFocus()) edtEmitente->SetFocus();
  auto* pesquisa = dynamic_cast<TF_PesquisaGlobal5*>(&PesquisaGlobal(2));
  // The search window arrives as a reference to a more general type; the cast makes sure it is the
  // kind whose Open is called below.
  if (!pesquisa) throw core::ENotAvailable("A pesquisa F_PesquisaGlobal5 não está disponível nesta versão do módulo.");
  core::Variant id = pesquisa->Open(
      "SELECT E.CODIGO_ENTIDADE \"Emitente\", E.NOME \"Razão Social\", E.ID_ENTIDADE\n"
      "  FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.TRANSPORTADORA T\n"
      " WHERE T.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1\n"
      " ORDER BY E.NOME",
      3, 2, 3, pgWordSearch, "");
  if (!id.IsNullOrEmpty()) {
    // The search result is used as an entity id, but the edit and its exit handler work with
    // codes, so it is translated back first.
    core::Variant codigo = RetornaValorCampo("KORVA_VEN.ENTIDADE", "CODIGO_ENTIDADE", "ID_ENTIDADE", "", id);
    if (!codigo.IsNullOrEmpty()) edtEmitente->SetValue(codigo.AsFloat());
  }
  // Also runs after a cancelled search, in which case it resolves the code that was already there.
  edtEmitenteExit(edtEmitente);
}

void TF_Inutilizacao_CTe::DBLookupComboBox1CloseUp(ui::TObject*) {
  // setarEmitenteDefault returns early when the company has no matching carrier; in that case this
  // is the only refresh of the grid.
  atualizaGrid();
  setarEmitenteDefault();
}

void TF_Inutilizacao_CTe::atualizaGrid() {
  Q_Inutilizacoes.Close();
  Q_Inutilizacoes.ParamByName("id_entidade_emit").SetValue(Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").Value());
  Q_Inutilizacoes.Open();
}

void TF_Inutilizacao_CTe::B_GravaClick(ui::TObject*) {
  if (ui::MessageDlg("Deseja realmente Inutilizar essa faixa de numeração?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYesNo) == ui::mrYes)
    inutiliza();
}

void TF_Inutilizacao_CTe::inutiliza() {
  db::TDataSet& r = Q_inutilizacaoCTe;
  // Trims first, so a field holding only spaces counts as empty.
  auto vazio = [&r](const char* campo) { return core::Trim(r.FieldByName(campo).AsString()).empty(); };
  if (vazio("NUMERO_INICIAL")) Recusa("O Campo faixa inicial deve ser preenchido!");
  if (vazio("NUMERO_FINAL")) Recusa("O Campo faixa final deve ser preenchido!");
  if (vazio("SERIE")) Recusa("O Campo Série deve ser preenchido!");
  if (vazio("ID_ENTIDADE_EMIT")) Recusa("O Emitente deve ser preenchido!");
  // Equal ends are allowed: 5 to 5 voids one number, while 6 to 5 stops here.
  if (r.FieldByName("NUMERO_FINAL").AsFloat() < r.FieldByName("NUMERO_INICIAL").AsFloat()) {
    ui::MessageDlg("O campo faixa inicial não pode ser maior que o campo faixa final!", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
    core::Abort();
  }
  const std::string motivo = r.FieldByName("MOTIVO").AsString();
  // A length of 15 passes and 14 is refused. The text is not trimmed first, so spaces count.
  if (core::Length(motivo) < 15) Recusa("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!");
  try {
    NovoRegistroInutilizacao();
    r.FieldByName("CODIGO_EMPRESA").SetAsInteger(EmpresaEscolhida());
    enviarInutilizacaoCTe(r.FieldByName("NUMERO_INICIAL").AsString(), r.FieldByName("NUMERO_FINAL").AsString(),
                          EmpresaEscolhida(), r.FieldByName("SERIE").AsString(), motivo);
  } catch (const core::EAbort&) {
    // The user has already seen a message for this; wrapping it would show another.
    throw;
  } catch (const std::exception& e) {
    // Errors of the request are already turned into EAbort further down, so what arrives here
    // comes from earlier steps, such as opening the settings query.
    throw core::Exception("Problemas ao Inutilizar numeração!\r" + std::string(e.what()));
  }
}

void TF_Inutilizacao_CTe::enviarInutilizacaoCTe(const std::string& numeroInicial, const std::string& numeroFinal,
                                                int empresa, const std::string& serie, const std::string& motivo) {
  db::TQuery p;
  // One row brings the company's settings, both tax numbers and the year by the database clock.
  consulta::Prepara(p, "Q_ParametrosInutilizacao",
      "SELECT to_char(SYSDATE,'YY') ano, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,\n"
      "       KORVA.SO_NUMERO(E.CPF_CNPJ) CNPJ, KORVA.SO_NUMERO(EMP.CGC) CNPJ_EMPRESA\n"
      "  FROM KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA EMP, KORVA_VEN.ENTIDADE E\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND EMP.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      "   AND E.ID_ENTIDADE = :ID_ENTIDADE");
  p.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
  p.ParamByName("ID_ENTIDADE").SetValue(Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").Value());
  p.Open();
  // The tables are joined without outer joins, so an emitter id that is not in ENTIDADE also gives
  // no row, as does a company without settings.
  if (p.IsEmpty())
    Recusa("Parâmetros não cadastrados para empresa " + std::to_string(empresa) + "! Por Favor verifique!");
  try {
    // This lookup supplies only the emitter's name for the refusal message below.
    Q_BuscaEntidade.Close();
    Q_BuscaEntidade.ParamByName("ID_ENTIDADE").SetValue(Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").Value());
    Q_BuscaEntidade.Open();
    const std::string cnpj = Digitos(p.FieldByName("CNPJ").AsString());
    // The company's credentials may void only the company's own numbers.
    if (!MesmoContribuinte(cnpj, Digitos(p.FieldByName("CNPJ_EMPRESA").AsString())))
      throw core::Exception("O Emitente " + Q_BuscaEntidade.FieldByName("NOME").AsString() +
                            " não pertence à empresa " + std::to_string(empresa) + ".");
    TClienteEDoc cliente;
    cliente.Configurar(core::Variant(empresa), core::Variant(cnpj));
    // The round trip through an integer drops a leading zero, so "05" is sent as "5" while "24"
    // stays the same; text that is not a number raises an error.
    const std::string ano = std::to_string(core::StrToInt(p.FieldByName("ANO").AsString()));
    CamposManager campos = {{"Ano", ano},           {"cnpj", cnpj},         {"Serie", serie},
                            {"CTIni", numeroInicial}, {"CTFin", numeroFinal}, {"Justificativa", motivo}};
    // Repeats the fields as name=value lines, for example "Serie=1" and a line end. It is built
    // before being appended to campos, so it does not contain itself.
    std::string arquivo;
    for (const auto& [nome, valor] : campos) arquivo += nome + "=" + valor + "\r\n";
    campos.emplace_back("arquivo", arquivo);
    std::string resposta = cliente.Post("cte", "inutiliza", campos);
    // Throws unless the reply is an acceptance, which keeps the storing step below from running
    // for a refused range.
    validaException(resposta);
    validaRetornoInutilizacao(resposta);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Recusa("Problemas ao inutilizar faixa de numeração!\r" + std::string(e.what()));
  }
}

void TF_Inutilizacao_CTe::validaException(const std::string& retorno) {
  const std::string maiusculo = core::UpperCase(retorno);
  // All the tests must hold together: a reply with |102| and REJEICAO is still refused, and a 102
  // without its bars does not count. An empty reply fails as well.
  const bool aceita = retorno.find("EXCEPTION") == std::string::npos && maiusculo.find("REJEICAO") == std::string::npos &&
                      !core::ContainsText(retorno, "Rejeição") && maiusculo.find("|102|") != std::string::npos;
  if (aceita) return;
  // Drops up to two leading comma-separated parts for the message: "a,b,text" gives "text", "a,b"
  // gives "b", and a reply without commas is shown whole.
  std::string resto = retorno;
  for (int i = 0; i < 2; ++i) {
    size_t p = resto.find(',');
    if (p != std::string::npos) resto = resto.substr(p + 1);
  }
  throw core::Exception(resto);
}

// Splits the reply on blanks once bars and semicolons have become blanks. "123|102|Texto ok" gives
// protocol "123", skips "102" and leaves the message "Texto ok".
void TF_Inutilizacao_CTe::validaRetornoInutilizacao(const std::string& retorno) {
  std::string texto = core::Trim(retorno);
  for (auto& c : texto)
    if (c == '|' || c == ';') c = ' ';
  size_t p = texto.find(' ');
  const std::string protocolo = texto.substr(0, p);
  std::string resto = p == std::string::npos ? std::string() : texto.substr(p + 1);
  size_t q = resto.find(' ');
  const std::string mensagem = q == std::string::npos ? std::string() : resto.substr(q + 1);
  setarProtocolo(protocolo);
  setarRetorno(mensagem);

  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  NovoRegistroInutilizacao();
  Q_inutilizacaoCTe.FieldByName("NUMERO_PROTOCOLO").SetAsString(protocolo);
  // A transaction that is already open belongs to someone else, so this method then neither
  // commits nor rolls it back.
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    Q_inutilizacaoCTe.Post();
    Q_inutilizacaoCTe.ApplyUpdates();
    if (propria) banco.Commit();
    // The cache is cleared only after the commit, so a failed insert keeps the row pending in
    // memory.
    Q_inutilizacaoCTe.CommitUpdates();
  } catch (...) {
    if (propria && banco.InTransaction()) banco.Rollback();
    // Goes on to enviarInutilizacaoCTe, which shows the error box.
    throw;
  }
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtInformation, ui::mbOK);

  // The key parameter is still null, so reopening empties the record, and the insert starts a new
  // row with a new id.
  Q_inutilizacaoCTe.Close();
  Q_inutilizacaoCTe.Open();
  Q_inutilizacaoCTe.Insert();
  // The parameter still holds the emitter set by atualizaGrid, so the reopened list includes the
  // range just stored.
  Q_Inutilizacoes.Close();
  Q_Inutilizacoes.Open();
}

void TF_Inutilizacao_CTe::setarProtocolo(const std::string& protocolo) { UltimoProtocoloInutilizacaoCTe() = protocolo; }
void TF_Inutilizacao_CTe::setarRetorno(const std::string& retorno) { UltimoRetornoInutilizacaoCTe() = retorno; }

}  // namespace nf::edoc
