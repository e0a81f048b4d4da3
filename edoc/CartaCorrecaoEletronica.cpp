// The correction-letter list window: its definition, the opening, the send
// through the document manager, the mailing of the event's XML, the preview
// and the reading of the manager's replies.
#include "edoc/CartaCorrecaoEletronica.h"

#include "forms/ImpressaoArquivos.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

TF_CartaCorrecaoEletronica* F_CartaCorrecaoEletronica = nullptr;
TF_CartaCorrecaoEletronicaDetalhe* F_CartaCorrecaoEletronicaDetalhe = nullptr;

std::string situacaoRetorno;
std::string motivoRetorno;
std::string protocoloRetorno;
std::string mensagemRetorno;
uint8_t statusEmail = 0;
std::string cStat;

namespace {

using consulta::Prepara;
using consulta::Texto;

// --- statements ---------------------------------------------------------------------

const char* const kSqlNFe =
    "SELECT /*PRG# 8994*/ NF.ID_NOTA_FISCAL, NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.CHAVE_ACESSO,\n"
    "       NF.DATA_EMISSAO, NF.DATA_SAIDA_ENTRADA, NF.ID_ENTIDADE_DEST CODIGO_ENTIDADE,\n"
    "       D.CPF_CNPJ CNPJ_CPF_DEST, D.NOME NOME_DEST, NF.VALOR_TOTAL, NF.SITUACAO, NF.CODIGO_EMPRESA,\n"
    "       NF.TIPO_DOCUMENTO, UF.CODIGO_ORGAO_SEFAZ, UF.FUSO_HORARIO, E.RAZAO_SOCIAL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.ESTADO UF, KORVA_FIS.EMPRESA E, KORVA_VEN.ENTIDADE D\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND UF.CODIGO_ORGAO_SEFAZ = NF.UF\n"
    "   AND E.CODIGO_EMPRESA = NF.CODIGO_EMPRESA\n"
    "   AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST";

// The letters outer-joined to the invoice: one row with empty letter
// columns when there is none.
const char* const kSqlMainTable =
    "SELECT /*PRG# 8994*/ C.ID_NOTA_FISCAL_CCE, NF.ID_NOTA_FISCAL, C.TEXTO_CORRECAO, C.SEQUENCIAL_EVENTO,\n"
    "       C.DATA_REGISTRO_EVENTO, C.XML, C.NUMERO_PROTOCOLO, C.DATA_CRIACAO, C.USUARIO_CRIACAO,\n"
    "       C.DATA_ULTIMO_EMAIL, C.USUARIO_ULTIMO_EMAIL, NF.CHAVE_ACESSO, NF.NUMERO_DOCUMENTO, NF.SERIE,\n"
    "       NF.SITUACAO,\n"
    "       TO_CHAR(C.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') || '  ' || C.USUARIO_CRIACAO CRIACAO,\n"
    "       TO_CHAR(C.DATA_ULTIMO_EMAIL, 'DD/MM/YYYY HH24:MI:SS') || '  ' || C.USUARIO_ULTIMO_EMAIL EMAIL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_NFE.NOTA_FISCAL_CCE C\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND C.ID_NOTA_FISCAL (+) = NF.ID_NOTA_FISCAL\n"
    " ORDER BY C.SEQUENCIAL_EVENTO";

const char* const kSqlModifyMainTable =
    "UPDATE /*PRG# 8994*/ KORVA_NFE.NOTA_FISCAL_CCE\n"
    "   SET DATA_ULTIMO_EMAIL = :DATA_ULTIMO_EMAIL,\n"
    "       USUARIO_ULTIMO_EMAIL = :USUARIO_ULTIMO_EMAIL\n"
    " WHERE ID_NOTA_FISCAL_CCE = :OLD_ID_NOTA_FISCAL_CCE";

const char* const kSqlBuscaEvento =
    "SELECT /*PRG# 8994*/ NVL(MAX(C.SEQUENCIAL_EVENTO), 0) + 1 EVENTO\n"
    "  FROM KORVA_NFE.NOTA_FISCAL_CCE C\n"
    " WHERE C.ID_NOTA_FISCAL = :id_nota_fiscal";

// The letters stored for the invoice, as the invoice browser counts them.
const char* const kSqlQtdeCCe =
    "SELECT /*PRG# 8994*/ COUNT(1) QTDE\n"
    "  FROM KORVA_NFE.NOTA_FISCAL_CCE C\n"
    " WHERE C.ID_NOTA_FISCAL = :id_nota_fiscal";

const char* const kSqlDadosEmail =
    "SELECT /*PRG# 8994*/ EM.ID_ENTIDADE_EMAIL, EM.ID_ENTIDADE, EM.TIPO_MAIL, EM.EMAIL\n"
    "  FROM KORVA_VEN.ENTIDADE_EMAIL EM\n"
    " WHERE EM.ID_ENTIDADE = :id_entidade\n"
    "   AND EM.TIPO_MAIL = 'FA'\n"
    " ORDER BY EM.ID_ENTIDADE_EMAIL";

const char* const kSqlParametros =
    "SELECT /*PRG# 8994*/ P.*\n"
    "  FROM KORVA_NFE.PARAMETROS P\n"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa";

const char* const kSqlUsuarioPreferencias =
    "SELECT /*PRG# 8994*/ UP.ID_USUARIO_PREFERENCIAS, UP.UTILIZA_IMPRESSAO_EDOC, UP.IMPRESSORA, UP.ID_ENTIDADE\n"
    "  FROM KORVA.USUARIO_PREFERENCIAS UP, KORVA_RH.FUNCIONARIO F\n"
    " WHERE UP.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "   AND UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(USER))";

const char* const kSqlInsereCCe =
    "BEGIN\n"
    "  /*PRG# 8994*/\n"
    "  INSERT INTO KORVA_NFE.NOTA_FISCAL_CCE\n"
    "    (ID_NOTA_FISCAL_CCE, ID_NOTA_FISCAL, TEXTO_CORRECAO, SEQUENCIAL_EVENTO, DATA_REGISTRO_EVENTO, XML)\n"
    "  VALUES\n"
    "    (:id_nota_fiscal_cce, :id_nota_fiscal, :texto_correcao, :sequencial_evento, :data_registro_evento, :xml);\n"
    "END;";

const char* const kSqlProtocolo =
    "UPDATE /*PRG# 8994*/ KORVA_NFE.NOTA_FISCAL_CCE\n"
    "   SET NUMERO_PROTOCOLO = :numero_protocolo\n"
    " WHERE ID_NOTA_FISCAL_CCE = :id_nota_fiscal_cce";

// Dark blue behind the selected row (red 10, green 36, blue 106).
constexpr ui::TColor kCorSelecao = 10 | (36 << 8) | (106 << 16);

// --- reply fields ----------------------------------------------------------------------

// Field n (from 1): the text between the (n-1)-th and the n-th delimiter
// (the last one runs to the end of the reply); "" past the end.
std::string Campo(const std::string& texto, const std::string& delim, int n) {
  if (delim.empty()) return n == 1 ? texto : std::string();
  size_t inicio = 0;
  for (int i = 1; i < n; ++i) {
    size_t p = texto.find(delim, inicio);
    if (p == std::string::npos) return "";
    inicio = p + delim.size();
  }
  size_t fim = texto.find(delim, inicio);
  return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

// The text after the n-th delimiter; nullopt-like false when there is none.
bool DepoisDe(const std::string& texto, const std::string& delim, int n, std::string& resto) {
  if (delim.empty()) return false;
  size_t inicio = 0;
  for (int i = 0; i < n; ++i) {
    size_t p = texto.find(delim, inicio);
    if (p == std::string::npos) return false;
    inicio = p + delim.size();
  }
  resto = texto.substr(inicio);
  return true;
}

// --- text cleaning ------------------------------------------------------------------------

bool Letra(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;  // Latin-1 and Latin Extended letters
  if (c >= 0x386 && c <= 0x3FF) return c != 0x387 && c != 0x3F6;  // Greek
  if (c >= 0x400 && c <= 0x52F) return !(c >= 0x482 && c <= 0x489);  // Cyrillic
  return false;
}

const std::u32string kPermitidos = U"<>!@#$%\u00A8&*()_-+={}[]?;:,.|/*\"~^\u00B4`";

// The memo's text as the user typed it: its lines without the line break
// the line list adds after the last one.
std::string TextoDigitado(const ui::TMemo& memo) {
  std::string t = memo.Text();
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  return t;
}

// The reasons a window raises to its caller are texts of its own.
[[noreturn]] void Falha(const std::string& texto) { throw core::Exception(texto); }

}  // namespace

std::string LimpaTextoCorrecao(const std::string& texto) {
  std::u32string saida;
  for (char32_t c : core::ToU32(texto)) {
    if (c == U'ç') c = U'c';
    else if (c == U'Ç') c = U'C';
    if (Letra(c) || (c >= U'0' && c <= U'9') || c == U' ' || kPermitidos.find(c) != std::u32string::npos)
      saida += c;
    else if (c == U'\r')
      saida += U"  ";
  }
  return core::FromU32(saida);
}

// --- definition -----------------------------------------------------------------------------

TF_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica(ui::TComponent* owner)
    : TF_EntryGrid5(owner), DS_NFe(&Q_NFe) {
  Name = "F_CartaCorrecaoEletronica";
  SetCaption("Carta de Correção Eletrônica ");
  Width = 900;
  Height = 560;
  MainTable.SQL.SetText(kSqlMainTable);
  UPD_MainTable.ModifySQL.SetText(kSqlModifyMainTable);
  Prepara(Q_NFe, "Q_NFe", kSqlNFe);
  Prepara(Q_buscaEvento, "Q_buscaEvento", kSqlBuscaEvento);
  Prepara(Q_DadosEmail, "Q_DadosEmail", kSqlDadosEmail);
  Prepara(Q_Parametros, "Q_Parametros", kSqlParametros);
  Prepara(Q_UsuarioPreferencias, "Q_UsuarioPreferencias", kSqlUsuarioPreferencias);
  DS_NFe.Name = "DS_NFe";
  IdHTTP1.IdHTTP1.Request.Accept = "text/html, */*";

  for (ui::TSpeedButton* b : {B_Altera, B_Exclui, B_Localiza}) b->SetVisible(false);
  B_Pesquisa_Principal->SetVisible(true);
  B_Pesquisa_Principal->SetCaption("&Reenviar Email");
  B_Pesquisa_Principal->Hint = "Reenviar Email";
  B_Filtro->SetCaption("Pre&view");
  B_Filtro->Hint = "Preview CCe";
  B_Print->SetCaption("Im&prime");
  B_Print->Hint = "Imprimir CCe";
  Altera1->Visible = false;
  Exclui1->Visible = false;
  Filtro1->Caption = "Reenviar Email";
  Filtro1->ShortCut = ui::TextToShortCut("Ctrl+R");
  // The preview's entry right after the mailing's: the entries below it move
  // down one place.
  ui::TMenuItem& raiz = PopupMenu1->Items();
  for (ui::TMenuItem* m : {Imprime1, N2, Sair1}) raiz.Remove(m);
  Preview1 = PopupMenu1->AddItem("Preview1", "Pre&view", "Ctrl+V");
  for (ui::TMenuItem* m : {Imprime1, N2, Sair1}) raiz.Add(m);
  // These captions are the window's own: the same in every language, after
  // the base's entries so that they win.
  struct Legenda {
    const char* componente;
    const char* texto;
  };
  for (const Legenda& l : {Legenda{"B_Pesquisa_Principal", "&Reenviar Email"}, Legenda{"B_Filtro", "Pre&view"},
                           Legenda{"Filtro1", "Reenviar Email"}, Legenda{"B_Print", "Im&prime"}})
    siLang_F_EntryGrid5->Add(l.componente, "Caption", l.texto, l.texto, l.texto);

  PanelNota = ui::Place<ui::TPanel>(*this, this, "PanelNota");
  PanelNota->Align = ui::TAlign::alTop;
  PanelNota->Height = 110;
  struct Rotulo {
    ui::TLabel** label;
    ui::TDBText** texto;
    const char* nome;
    const char* legenda;
    const char* campo;
    int left, top;
  };
  const Rotulo rotulos[] = {
      {&lblCodigo, &DBTextCodigo, "lblCodigo", "Código", "ID_NOTA_FISCAL", 8, 8},
      {&lblEspecie, &DBTextEspecie, "lblEspecie", "Espécie", "ESPECIE", 200, 8},
      {&lblSerie, &DBTextSerie, "lblSerie", "Série", "SERIE", 380, 8},
      {&lblNumero, &DBTextNumero, "lblNumero", "Número", "NUMERO_DOCUMENTO", 560, 8},
      {&lblChaveAcesso, &DBTextChaveAcesso, "lblChaveAcesso", "Chave de Acesso", "CHAVE_ACESSO", 8, 30},
      {&lblDataEmissao, &DBTextDataEmissao, "lblDataEmissao", "Data Emissão", "DATA_EMISSAO", 8, 52},
      {&lblDataEntradaSaida, &DBTextDataEntradaSaida, "lblDataEntradaSaida", "Data Saída/Entrada",
       "DATA_SAIDA_ENTRADA", 380, 52},
      {&lblCodigoClienteFornecedor, &DBTextCodigoEntidade, "lblCodigoClienteFornecedor", "Código Entidade",
       "CODIGO_ENTIDADE", 8, 74},
      {&lblCnpjCpf, &DBTextCnpjCpf, "lblCnpjCpf", "CNPJ/CPF", "CNPJ_CPF_DEST", 380, 74},
      {&lblRazaoSocial, &DBTextRazaoSocial, "lblRazaoSocial", "Razão Social", "NOME_DEST", 8, 92},
      {&lblValorTotal, &DBTextValorTotal, "lblValorTotal", "Valor Total", "VALOR_TOTAL", 560, 92},
  };
  for (const Rotulo& r : rotulos) {
    auto* l = ui::Place<ui::TLabel>(*this, PanelNota, r.nome);
    l->SetCaption(r.legenda);
    l->Left = r.left;
    l->Top = r.top;
    *r.label = l;
    auto* t = ui::Place<ui::TDBText>(*this, PanelNota, std::string("DBText") + (r.nome + 3));
    t->Left = r.left + 115;
    t->Top = r.top;
    t->Font.Color = ui::clNavy;
    t->Font.Style = ui::fsBold;
    t->SetDataSource(&DS_NFe);
    t->SetDataField(r.campo);
    *r.texto = t;
  }

  cxGrid1 = ui::Place<ui::TcxGrid>(*this, this, "cxGrid1");
  cxGrid1->Align = ui::TAlign::alClient;
  cxGrid1DBTableView1 = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->SetDataSource(&DS_MainTable);
  cxGrid1->ActiveView = cxGrid1DBTableView1;
  struct Coluna {
    const char* nome;
    const char* campo;
    const char* titulo;
    int largura;
  };
  const Coluna colunas[] = {
      {"cxGrid1DBTableView1SEQUENCIAL_EVENTO", "SEQUENCIAL_EVENTO", "Id Evento", 60},
      {"cxGrid1DBTableView1NUMERO_PROTOCOLO", "NUMERO_PROTOCOLO", "Protocolo", 120},
      {"cxGrid1DBTableView1DATA_REGISTRO_EVENTO", "DATA_REGISTRO_EVENTO", "Registrado em", 130},
      {"cxGrid1DBTableView1CRIACAO", "CRIACAO", "Criado em", 180},
      {"cxGrid1DBTableView1TEXTO_CORRECAO", "TEXTO_CORRECAO", "Texto Correção", 300},
      {"EMAIL", "EMAIL", "Último Email", 180},
  };
  for (const Coluna& c : colunas) {
    ui::TcxGridColumn* col = cxGrid1DBTableView1->CreateColumn(c.nome, c.campo, c.titulo);
    col->Width = c.largura;
    col->Editing = false;
  }
  cxGridTV = cxGrid1DBTableView1;

  Q_NFe.AfterOpen = [this](db::TDataSet& d) { Q_NFeAfterOpen(d); };
  cxGrid1DBTableView1->OnCustomDrawCell = [this](ui::TcxGridDBTableView& v, ui::TGridCanvas& c, int record,
                                                 ui::TcxGridColumn& col, bool sel, bool& done) {
    cxGrid1DBTableView1CustomDrawCell(v, c, record, col, sel, done);
  };
  B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
  B_Pesquisa_Principal->OnClick = [this](ui::TObject* s) { B_Pesquisa_PrincipalClick(s); };
  Preview1->OnClick = [this](ui::TObject* s) { Preview1Click(s); };
}

TF_CartaCorrecaoEletronica::~TF_CartaCorrecaoEletronica() {
  Q_NFe.AfterOpen = nullptr;
  if (F_CartaCorrecaoEletronica == this) F_CartaCorrecaoEletronica = nullptr;
}

void TF_CartaCorrecaoEletronica::FormCreate(ui::TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  // Owned by the window, so that it can never outlive it.
  F_CartaCorrecaoEletronicaDetalhe = ui::Create<TF_CartaCorrecaoEletronicaDetalhe>(this);
  F_CartaCorrecaoEletronicaDetalhe->Lista = this;
}

void TF_CartaCorrecaoEletronica::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  if (F_CartaCorrecaoEletronicaDetalhe && F_CartaCorrecaoEletronicaDetalhe->Owner() == this)
    ui::FreeAndNil(F_CartaCorrecaoEletronicaDetalhe);
}

void TF_CartaCorrecaoEletronica::FormShow(ui::TObject* Sender) {
  TF_EntryGrid5::FormShow(Sender);
  protocoloRetorno.clear();
  statusEmail = 0;
  Q_UsuarioPreferencias.Close();
  Q_UsuarioPreferencias.Open();
  Q_Parametros.Close();
  Q_Parametros.ParamByName("codigo_empresa").SetValue(Q_NFe.FieldByName("CODIGO_EMPRESA").Value());
  Q_Parametros.Open();
  Atualiza_Tela();
}

void TF_CartaCorrecaoEletronica::Q_NFeAfterOpen(db::TDataSet& d) {
  if (db::TField* f = d.FindField("VALOR_TOTAL")) f->DisplayFormat = ",0.00";
  // The text re-reads the field for its new display format.
  DBTextValorTotal->SetDataField("VALOR_TOTAL");
}

void TF_CartaCorrecaoEletronica::MainTableAfterPost(db::TDataSet& DataSet) {
  TF_EntryGrid5::MainTableAfterPost(DataSet);
  MainTable.ApplyUpdates();
  MainTable.CommitUpdates();
}

// --- opening ---------------------------------------------------------------------------------

void TF_CartaCorrecaoEletronica::gerenciarCCE(int32_t id_nota_fiscal, int16_t& qtdeCCe) {
  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  Q_NFe.Open();
  if (Q_NFe.IsEmpty() || Texto(Q_NFe, "SITUACAO") != "A") {
    ui::Application()->MessageBox("Somente é possível gerar carta de correção eletrônica para NFe Autorizada!",
                                  "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
    throw core::EAbort();
  }
  setaLabelsNotaEntradaSaida(static_cast<int16_t>(consulta::Inteiro(Q_NFe, "TIPO_DOCUMENTO")));
  MainTable.Close();
  MainTable.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  MainTable.Open();
  Q_buscaEvento.Close();
  Q_buscaEvento.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  Q_buscaEvento.Open();
  idEvento = static_cast<int16_t>(Q_buscaEvento.FieldByName("EVENTO").AsInteger());
  ShowModal();
  db::TQuery conta;
  Prepara(conta, "Q_QtdeCCe", kSqlQtdeCCe);
  conta.ParamByName("id_nota_fiscal").SetAsInteger(id_nota_fiscal);
  conta.Open();
  qtdeCCe = static_cast<int16_t>(conta.FieldByName("QTDE").AsInteger());
}

void TF_CartaCorrecaoEletronica::setaLabelsNotaEntradaSaida(int16_t tipoDocumento) {
  lblCodigoClienteFornecedor->SetCaption(tipoDocumento == 1 ? "Código Cliente" : "Código Fornecedor");
  lblDataEntradaSaida->SetCaption(tipoDocumento == 1 ? "Data Saída" : "Data Entrada");
}

void TF_CartaCorrecaoEletronica::Atualiza_Tela() {
  bool carta = MainTable.Active() && !MainTable.IsEmpty() && !MainTable.FieldByName("ID_NOTA_FISCAL_CCE").IsNull();
  for (ui::TSpeedButton* b : {B_Print, B_Pesquisa_Principal, B_Filtro}) b->SetEnabled(carta);
  for (ui::TMenuItem* m : {Filtro1, Preview1, Imprime1}) m->Enabled = carta;
}

std::string TF_CartaCorrecaoEletronica::Chave() const { return Texto(Q_NFe, "CHAVE_ACESSO"); }

std::string TF_CartaCorrecaoEletronica::retornaPastaTemporaria() const { return RetornaPastaTemporaria(); }

void TF_CartaCorrecaoEletronica::ReabreLista(const core::Variant& id) {
  MainTable.Close();
  MainTable.Open();
  if (!id.IsNull()) MainTable.Locate("ID_NOTA_FISCAL_CCE", id);
}

// --- the manager ---------------------------------------------------------------------------------

void TF_CartaCorrecaoEletronica::setarParametrosCookie() {
  // The shared client's set-up checks every parameter it needs, so a
  // missing one fails with its own message.
  IdHTTP1.Configurar(Q_NFe.FieldByName("CODIGO_EMPRESA").Value(), core::Variant::Null());
  ServerURL = IdHTTP1.ServerURL;
  Delimitador = IdHTTP1.delimitador;
}

void TF_CartaCorrecaoEletronica::validaException(const std::string& retorno) const {
  if (retorno.find("EXCEPTION") == std::string::npos) return;
  std::string resto;
  if (!DepoisDe(retorno, Delimitador, 2, resto) && !DepoisDe(retorno, Delimitador, 1, resto)) resto = retorno;
  Falha(resto);
}

std::string TF_CartaCorrecaoEletronica::validaRetorno(const std::string& retorno, const std::string& tipo) {
  if (retorno.find("Nenhum registro encontrado") != std::string::npos) {
    motivoRetorno = "Nenhum registro encontrado.";
    situacaoRetorno.clear();
    return tipo == "C" ? motivoRetorno : std::string();
  }
  std::string resto;
  if (tipo == "C") {
    motivoRetorno = Campo(retorno, Delimitador, 3);
    situacaoRetorno = Campo(retorno, Delimitador, 4);
    std::string motivo = motivoRetorno;
    exibirLog(motivoRetorno, ui::clBlack);
    motivoRetorno.clear();
    return motivo;
  }
  situacaoRetorno = Campo(retorno, Delimitador, 1);
  if (situacaoRetorno == "AUTORIZADA") {
    protocoloRetorno = Campo(retorno, Delimitador, 2);
    mensagemRetorno = Campo(retorno, Delimitador, 3);
    exibirLog(mensagemRetorno, ui::clBlack);
    if (DepoisDe(retorno, Delimitador, 3, resto)) exibirLog(resto, ui::clBlack);
  } else {
    situacaoRetorno = Campo(retorno, Delimitador, 3);
    // The refusal's reason, so that the failure text names it.
    if (DepoisDe(retorno, Delimitador, 3, resto)) {
      motivoRetorno = resto;
      exibirLog(resto, ui::clRed);
    }
  }
  return "";
}

std::string TF_CartaCorrecaoEletronica::consultarNFeManagerEdoc() {
  setarParametrosCookie();
  std::string r = IdHTTP1.Get("nfe", "consulta",
                              {{"limite", "1"},
                               {"Campos", "nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao"},
                               {"Filtro", "chave=" + Chave()}});
  validaException(r);
  return validaRetorno(r, "C");
}

void TF_CartaCorrecaoEletronica::exibirLog(const std::string& texto, ui::TColor cor) {
  TF_CartaCorrecaoEletronicaDetalhe* d = F_CartaCorrecaoEletronicaDetalhe;
  if (!d) return;
  d->logProgresso->AddLine(texto, cor, cor == ui::clRed);
  if (d->Visible() && d->logProgresso->CanFocus()) d->SetActiveControl(d->logProgresso);
  ui::Application()->ProcessMessages();
}

// --- the send ----------------------------------------------------------------------------------------

void TF_CartaCorrecaoEletronica::enviarCCE(ui::TObject*) {
  TF_CartaCorrecaoEletronicaDetalhe* d = F_CartaCorrecaoEletronicaDetalhe;
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    Q_buscaEvento.Close();
    Q_buscaEvento.Open();
    idEvento = static_cast<int16_t>(Q_buscaEvento.FieldByName("EVENTO").AsInteger());
    cStat.clear();
    d->habilitarControles(false);
    d->logProgresso->Clear();
    exibirLog("Configurando transmissão", ui::clBlack);
    exibirLog("Consultando situação da NFe...", ui::clBlack);
    std::string motivo = consultarNFeManagerEdoc();
    if (situacaoRetorno != "AUTORIZADA") Falha(motivo);

    try {
      std::string texto = core::Trim(removeCaracteresEnter(TextoDigitado(*d->cxMemoTextoCorrecao)));
      setarParametrosCookie();
      core::TDateTime agora = RetornaDataServidor();
      CamposManager campos = {
          {"DOCUMENTO", "CCE"},
          {"chavenota", Chave()},
          {"dhEvento", core::FormatDateTime("yyyy-mm-dd", agora) + "T" + core::FormatDateTime("hh:nn:ss", agora)},
          {"orgao", Texto(Q_NFe, "CODIGO_ORGAO_SEFAZ")},
          {"SeqEvento", std::to_string(idEvento)},
          {"correcao", texto},
          {"lote", "0"},
          {"fuso", Texto(Q_NFe, "FUSO_HORARIO")},
      };
      // Every line goes as a field of its own and again inside "arquivo",
      // each value encoded once by the client: a typed "&" or "=" stays
      // part of the text.
      std::string arquivo;
      for (const auto& [nome, valor] : campos) arquivo += nome + "=" + valor + "\r\n";
      campos.emplace_back("arquivo", arquivo);
      std::string r = IdHTTP1.Post("nfe", "envia", campos);
      validaException(r);
      validaRetorno(r, "T");
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      ui::MessageDlg("Problemas ao enviar CCe!\r" + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
      d->habilitarControles(true);
      return;
    }

    double id = ProximoValorSequencia("KORVA_NFE.SQ_NOTA_FISCAL_CCE");
    if (!banco.InTransaction()) banco.StartTransaction();
    try {
      db::TQuery insere;
      Prepara(insere, "Q_InsereCCe", kSqlInsereCCe);
      insere.ParamByName("id_nota_fiscal_cce").SetAsFloat(id);
      insere.ParamByName("id_nota_fiscal").SetAsFloat(Q_NFe.FieldByName("ID_NOTA_FISCAL").AsFloat());
      insere.ParamByName("texto_correcao").SetAsString(TextoDigitado(*d->cxMemoTextoCorrecao));
      insere.ParamByName("sequencial_evento").SetAsInteger(idEvento);
      insere.ParamByName("data_registro_evento").SetAsDateTime(RetornaDataServidor());
      insere.ParamByName("xml").SetAsMemo("");
      insere.ExecSQL();
      if (situacaoRetorno == "573") ++idEvento;
      if (situacaoRetorno != "AUTORIZADA") {
        banco.Rollback();
        Falha("    > " + situacaoRetorno + "\r\n    > " + motivoRetorno + "\r\rFalha no envio, CCe não registrada.");
      }
      try {
        db::TQuery protocolo;
        Prepara(protocolo, "Q_ProtocoloCCe", kSqlProtocolo);
        protocolo.ParamByName("numero_protocolo").SetAsString(protocoloRetorno);
        protocolo.ParamByName("id_nota_fiscal_cce").SetAsFloat(id);
        protocolo.ExecSQL();
      } catch (const core::EAbort&) {
        throw;
      } catch (const std::exception& e) {
        exibirLog("Evento registrado porém houve erro ao recuperar número do protocolo! Erro " + std::string(e.what()),
                  ui::clRed);
      }
      banco.Commit();
    } catch (...) {
      if (banco.InTransaction()) banco.Rollback();
      throw;
    }
    exibirLog(situacaoRetorno + Delimitador + protocoloRetorno + Delimitador + mensagemRetorno, ui::clBlack);
    exibirLog("CCe enviada com sucesso!", ui::clBlack);
    cStat = "135";
    ReabreLista(core::Variant(id));
    EnviarXMLCCeDestinatario(false);
    d->habilitarControles(true);
  } catch (const core::EAbort&) {
    d->habilitarControles(true);
  } catch (const std::exception& e) {
    d->habilitarControles(true);
    exibirLog(e.what(), ui::clRed);
    ui::MessageDlg("Ocorreu um erro durante a transmissão da CCe.\rVerifique a mensagem destacada em vermelho no "
                   "campo \"Progresso da Operação\" !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// --- mailing -------------------------------------------------------------------------------------------

void TF_CartaCorrecaoEletronica::EnviarXMLCCeDestinatario(bool reenviandoEmail) {
  core::Variant id = MainTable.FieldByName("ID_NOTA_FISCAL_CCE").Value();
  statusEmail = 0;
  exibirLog("Carregando dados de email do Destinatário...", ui::clBlack);
  Q_DadosEmail.Close();
  Q_DadosEmail.ParamByName("id_entidade").SetValue(Q_NFe.FieldByName("CODIGO_ENTIDADE").Value());
  Q_DadosEmail.Open();
  if (Q_DadosEmail.IsEmpty()) {
    const char* semEmail = "Não Existe Emails Cadastrados para o Destinatário.";
    if (reenviandoEmail) Falha(semEmail);
    exibirLog(semEmail, ui::clRed);
    return;
  }
  exibirLog("Enviando XML para destinatarios...", ui::clBlack);
  std::string ultimo;
  for (Q_DadosEmail.First(); !Q_DadosEmail.Eof(); Q_DadosEmail.Next()) {
    setarParametrosCookie();
    exibirLog("Configurando envio de email...", ui::clBlack);
    exibirLog("Carregando parâmetros...", ui::clBlack);
    ultimo = Texto(Q_DadosEmail, "EMAIL");
    // Each value encoded once, by the client, as every field of the manager.
    CamposManager campos = {{"DOCUMENTO", "CCE"},
                            {"EmailDestinatario", ultimo},
                            {"ChaveNota", Chave()},
                            {"EmailCCo", ""},
                            {"EmailCC", ""},
                            {"Assunto", "Envio de Nota Fiscal Eletrônica"},
                            {"Texto", "Segue em anexo o XML da Carta de Correção Eletrônica"},
                            {"AnexaPDF", "1"}};
    exibirLog("Enviando email...", ui::clBlack);
    validaException(IdHTTP1.Post("nfe", "email", campos));
  }
  if (reenviandoEmail)
    ui::MessageDlg("XML da Carta de Correção Eletrônica enviado com sucesso para o Destinatário da NFe!\rEnviada "
                   "para: " + ultimo,
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
  else
    exibirLog("    > XML enviado para " + ultimo, ui::clBlack);
  statusEmail = 1;
  MainTable.Edit();
  MainTable.FieldByName("DATA_ULTIMO_EMAIL").SetAsDateTime(RetornaDataServidor());
  MainTable.FieldByName("USUARIO_ULTIMO_EMAIL").SetAsString(RetornaUsuario());
  MainTable.Post();
  ReabreLista(id);
}

void TF_CartaCorrecaoEletronica::B_Pesquisa_PrincipalClick(ui::TObject*) {
  if (ui::Application()->MessageBox("Deseja reenviar XML da Carta de Correção Eletrônica ?", "Atenção",
                                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  try {
    EnviarXMLCCeDestinatario(true);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Problemas ao reenviar e-mail!\r" + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

void TF_CartaCorrecaoEletronica::Filtro1Click(ui::TObject* Sender) { B_Pesquisa_PrincipalClick(Sender); }

// --- new letter, preview, print ----------------------------------------------------------------------------

void TF_CartaCorrecaoEletronica::B_NovoClick(ui::TObject*) {
  F_CartaCorrecaoEletronicaDetalhe->limparFormulario();
  F_CartaCorrecaoEletronicaDetalhe->ShowModal();
  Atualiza_Tela();
}

void TF_CartaCorrecaoEletronica::B_FiltroClick(ui::TObject*) {
  setarParametrosCookie();
  std::string arquivo = retornaPastaTemporaria() + AjustaNomeArquivo(Chave()) + ".pdf";
  std::string r = IdHTTP1.Get("nfe", "imprime",
                              {{"DOCUMENTO", "CCE"}, {"ChaveNota", Chave()}, {"url", "1"}, {"ModoImpressao", "PDF"}});
  validaException(r);
  // Only from the manager's own address, into the private folder.
  IdHTTP1.BaixarArquivoManager(r, arquivo);
  if (!AbreArquivo(arquivo)) Falha("Não foi possível abrir o arquivo " + arquivo);
}

void TF_CartaCorrecaoEletronica::Preview1Click(ui::TObject* Sender) { B_FiltroClick(Sender); }

void TF_CartaCorrecaoEletronica::B_PrintClick(ui::TObject*) {
  auto dialogo = ui::CreateOwned<TF_CartaCorrecaoEletronicaImpressao>(ui::Application(), *this);
  dialogo->ShowModal();
}

void TF_CartaCorrecaoEletronica::Imprime1Click(ui::TObject* Sender) { B_PrintClick(Sender); }

void TF_CartaCorrecaoEletronica::cxGrid1DBTableView1CustomDrawCell(ui::TcxGridDBTableView&, ui::TGridCanvas& ACanvas,
                                                                   int, ui::TcxGridColumn&, bool selected,
                                                                   bool& ADone) {
  bool enviado = !core::Trim(Texto(MainTable, "EMAIL")).empty();
  ACanvas.Font.Color = enviado ? ui::clBlack : ui::clRed;
  if (selected) {
    ACanvas.Font.Color = ui::clWhite;
    ACanvas.Brush = kCorSelecao;
  }
  ADone = false;
}

}  // namespace nf::edoc
