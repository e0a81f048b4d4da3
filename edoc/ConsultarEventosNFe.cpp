// The NF-e events query: its definition, the search at the document manager,
// the stored events, the XML download and the selection.
#include "edoc/ConsultarEventosNFe.h"

#include <filesystem>
#include <fstream>

#include "edoc/Aviso.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

// Shows one NF-e with the events kept for it, brings in new events from the document manager and
// saves chosen event XMLs as files. ConsultaEventosNFe loads the note and its stored events before
// showing the window; search and export both read the current row of Q_NFe, so they depend on that
// call. A search runs from ConfiguraConexao through the HTTP request to LerEventoNFe, which cuts a
// line into a record, and GravaEvento, which inserts it; reopening Q_Eventos then brings it into
// the grid. The ticks exist only in the CHECK column of Q_Eventos, which the selection buttons and
// the export walk through PercorreEventos.
TF_Consultar_Eventos_NFe* F_Consultar_Eventos_NFe = nullptr;

namespace {

using consulta::Prepara;
using consulta::Texto;

// The manager form's NF-e query, without the view's visualizar test.
const char* const kSqlNFe =
    "SELECT V.ID_NOTA_FISCAL, V.CODIGO_EMPRESA, V.TIPO_DOCUMENTO,\n"
    "       DECODE(V.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,\n"
    "       V.ESPECIE, V.SERIE, V.NUMERO_DOCUMENTO,\n"
    "       V.CODIGO_ENTIDADE_DEST, V.NOME_DEST, V.RAZAO_SOCIAL,\n"
    "       V.DATA_EMISSAO, V.DATA_SAIDA_ENTRADA, V.VALOR_TOTAL, V.CHAVE_ACESSO,\n"
    "       V.SITUACAO, KORVA_NFE.DESCRICAO_SITUACAO(V.SITUACAO) SITUACAO_NOTA,\n"
    "       V.FORMA_EMISSAO,\n"
    "       DECODE(V.FORMA_EMISSAO, 1, 'Normal', 4, 'EPEC', 5, 'FS-DA', 6, 'SVC-AN', 7, 'SVC-RS') MODO,\n"
    "       V.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(V.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO,\n"
    "       V.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' ||\n"
    "       TO_CHAR(V.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO_CANCELAMENTO,\n"
    "       V.USUARIO_CANCELAMENTO, V.USUARIO_CRIACAO, V.ORIGEM, V.SEQUENCIAL_NOTA,\n"
    "       (SELECT MAX(T.LINHA_DIGITAVEL)\n"
    "          FROM KORVA_FIN.TITULO_RECEBER T\n"
    "         WHERE T.NOTA_SAIDA = V.SEQUENCIAL_NOTA) LINHA_DIGITAVEL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_NFE.VW_NFE2 V\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND V.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL";

// CHECK is a constant, not a table column, so each opening of the query starts with every event
// unticked. The XML comes along with the list, which lets the export write files without another
// query.
const char* const kSqlEventos =
    "SELECT 0 \"CHECK\", E.ID_NOTA_FISCAL_EVENTOS, E.ID_NOTA_FISCAL, E.HANDLE_EDOC, E.DATA_HORA,\n"
    "       E.TIPO, E.PROTOCOLO, E.SITUACAO, E.MOTIVO, E.XML\n"
    "  FROM KORVA_NFE.NOTA_FISCAL_EVENTOS E\n"
    " WHERE E.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY E.ID_NOTA_FISCAL_EVENTOS";

// :codigo_empresa 0 stands for the session's company.
const char* const kSqlParametros =
    "SELECT P.XML_USUARIO, LOWER(P.XML_HOST) XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA,\n"
    "       P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR,\n"
    "       KORVA.SO_NUMERO(E.CGC) CNPJ, P.IDENTIFICACAO_AMBIENTE_NFE, P.FUSO_HORARIO, UF.UF\n"
    "  FROM KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA E, KORVA_MAT.ESTADO UF\n"
    " WHERE P.CODIGO_EMPRESA = DECODE(:codigo_empresa, 0, KORVA.PKG_KORVA.GET_EMPRESA, :codigo_empresa)\n"
    "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND UF.UF (+) = E.UF";

// The order here is the order in which LerEventoNFe reads the positions, so a change must be made
// in both places. The XML has to stay last, because it is the one field allowed to contain the
// delimiter.
const char* const kCamposEventos = "handle,datahoraevento,tipo,protocolo,situacao,motivo,xmldestinatario";

// Returns the control it was given, with its own type, so that creating, captioning and assigning
// fit in one expression.
template <class T>
T* ComLegenda(T* c, const std::string& caption) {
  c->SetCaption(caption);
  return c;
}

// A caption and the data field beside it.
ui::TDBText* Campo(ui::TForm& form, ui::TWinControl* parent, db::TDataSource& ds, const std::string& nome,
                   const std::string& campo, const std::string& legenda, int top, int left) {
  // Cuts the six characters of "DBText" from the name: "DBTextValor" gets the label "lblValor". A
  // name shorter than six characters would make substr throw.
  auto* l = ComLegenda(ui::Place<ui::TLabel>(form, parent, "lbl" + nome.substr(6)), legenda);
  l->Top = top;
  l->Left = left;
  auto* t = ui::Place<ui::TDBText>(form, parent, nome);
  t->Top = top;
  // The value starts 110 to the right of its caption, so a caption at 8 has its value at 118 and
  // one at 400 has it at 510.
  t->Left = left + 110;
  t->SetDataSource(&ds);
  t->SetDataField(campo);
  return t;
}

}  // namespace

// --- reading the reply ----------------------------------------------------------------

TEventoNFe LerEventoNFe(const std::string& linha, const std::string& delimitador) {
  std::vector<std::string> campos;
  // Start of the field being read; it moves past each delimiter found. With "|" as delimiter,
  // "7|2024-03-05|A|B|C|D|<x|y/>" gives six fields up to "D", and the remainder "<x|y/>" is the
  // XML, its own "|" untouched.
  size_t inicio = 0;
  // Six delimiters end the first six fields; the XML, last, keeps the rest
  // of the line even when it holds the delimiter itself.
  while (campos.size() < 6 && !delimitador.empty()) {
    size_t p = linha.find(delimitador, inicio);
    // A line that runs out of delimiters leaves fewer than six fields and is rejected below. An
    // empty delimiter never enters the loop and ends the same way.
    if (p == std::string::npos) break;
    campos.push_back(linha.substr(inicio, p - inicio));
    // Advances by the whole delimiter, so one of several characters works as well as a single one.
    inicio = p + delimitador.size();
  }
  if (campos.size() < 6)
    throw core::Exception("O evento retornado pelo eDoc não tem os sete campos esperados: " + linha);
  // When the line ends right at the sixth delimiter, this adds an empty XML and the line is still
  // accepted.
  campos.push_back(linha.substr(inicio));
  TEventoNFe e;
  // The handle is parsed as an integer, then kept as a double, which holds whole numbers exactly
  // up to 2^53. Blanks around it are trimmed first; the other fields keep theirs.
  e.handle = static_cast<double>(core::StrToInt64(core::Trim(campos[0])));
  e.dataHora = campos[1];
  e.tipo = campos[2];
  e.protocolo = campos[3];
  e.situacao = campos[4];
  e.motivo = campos[5];
  e.xml = campos[6];
  return e;
}

core::Variant DataEventoNFe(const std::string& texto) {
  if (texto.empty()) return core::Variant::Null();
  // Characters past the end read as nothing, as the original's Copy does.
  auto parte = [&](size_t inicio, size_t tamanho) {
    // The bounds test is needed because substr throws when the start lies beyond the end of the
    // text.
    return core::StrToInt(inicio < texto.size() ? texto.substr(inicio, tamanho) : std::string());
  };
  // Offsets count from zero: "2024-03-05T10:20:30" gives day "05" at 8, month "03" at 5 and year
  // "2024" at 0. The separators are not checked, and whatever follows the tenth character is
  // ignored.
  int dia = parte(8, 2), mes = parte(5, 2), ano = parte(0, 4);
  return core::Variant::FromDate(core::EncodeDate(ano, mes, dia));
}

std::string NomeArquivoEventoNFe(const std::string& chave, const std::string& tipo, double id) {
  // The event id keeps two events of the same type on one note from sharing a name. Type "A/B"
  // with id 12 ends as "_A_B_12.xml" after the replacement below.
  std::string nome = chave + "_" + tipo + "_" + core::FormatFloat("0", id) + ".xml";
  for (char& c : nome) {
    // Where plain char is signed, bytes of accented letters are negative and would pass the
    // control character test. The cast limits that test to codes 0 to 31, so such letters stay in
    // the name.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      c = '_';
  }
  return nome;
}

// --- definition ------------------------------------------------------------------------

TF_Consultar_Eventos_NFe::TF_Consultar_Eventos_NFe(ui::TComponent* owner)
    : TF_Global_Form5(owner), DS_NFe(&Q_NFe), DS_Eventos(&Q_Eventos) {
  Name = "F_Consultar_Eventos_NFe";
  SetCaption("Consultar Eventos NF-e");
  Position = ui::TPosition::poScreenCenter;
  Width = 760;
  Height = 520;
  // The data sources were already bound to the queries in the initializer list. That relies on the
  // class declaring the queries first, since members are built in declaration order and destroyed
  // in reverse.
  Prepara(Q_NFe, "Q_NFe", kSqlNFe);
  Prepara(Q_Eventos, "Q_Eventos", kSqlEventos);
  Prepara(Q_ParametrosEDoc, "Q_ParametrosEDoc", kSqlParametros);
  // The check column is edited in the list only; nothing is written back.
  Q_Eventos.CachedUpdates = true;
  // The SELECT supplies the 0 for fetched rows; this gives the same start to a row added through
  // the dataset, whose CHECK would otherwise have no value.
  Q_Eventos.OnNewRecord = [](db::TDataSet& d) { d.FieldByName("CHECK").SetAsInteger(0); };
  // Runs at each opening of Q_NFe, so the format is applied again for every note loaded. It uses
  // DBTextValor, which is created further down, so Q_NFe must not be opened before the constructor
  // has placed that control.
  Q_NFe.AfterOpen = [this](db::TDataSet& d) {
    if (db::TField* f = d.FindField("VALOR_TOTAL")) f->DisplayFormat = "###,###,##0.00";
    DBTextValor->SetDataField("VALOR_TOTAL");
  };
  DS_NFe.Name = "DS_NFe";
  DS_Eventos.Name = "DS_Eventos";

  B_Imprime = NewToolButton(*this, *ToolBar1, "B_Imprime", "&Localizar", "Localizar eventos da NF-e");
  B_Exportar = NewToolButton(*this, *ToolBar1, "B_Exportar", "&Baixar XML", "Baixar e exportar o arquivo XML");
  B_Visualiza = NewToolButton(*this, *ToolBar1, "B_Visualiza", "&Sair", "Fechar a tela");

  GroupNFe = ui::Place<ui::TGroupBox>(*this, this, "GroupNFe");
  GroupNFe->Align = ui::TAlign::alTop;
  GroupNFe->Top = 40;
  GroupNFe->Height = 192;
  // Two columns, each caption with room for the widest ("Chave de Acesso")
  // and each left value for the widest it shows (the protocol and its date).
  DBTextId = Campo(*this, GroupNFe, DS_NFe, "DBTextId", "ID_NOTA_FISCAL", "ID", 16, 8);
  DBTextTipo = Campo(*this, GroupNFe, DS_NFe, "DBTextTipo", "TIPO", "Tipo", 16, 400);
  DBTextDocumento = Campo(*this, GroupNFe, DS_NFe, "DBTextDocumento", "NUMERO_DOCUMENTO", "Documento", 36, 8);
  DBTextModo = Campo(*this, GroupNFe, DS_NFe, "DBTextModo", "MODO", "Modo", 36, 400);
  DBTextChaveAcesso = Campo(*this, GroupNFe, DS_NFe, "DBTextChaveAcesso", "CHAVE_ACESSO", "Chave de Acesso", 56, 8);
  DBTextEntidade = Campo(*this, GroupNFe, DS_NFe, "DBTextEntidade", "CODIGO_ENTIDADE_DEST", "Entidade", 76, 8);
  DBTextRazaoSocial = Campo(*this, GroupNFe, DS_NFe, "DBTextRazaoSocial", "NOME_DEST", "Razão Social", 76, 400);
  DBTextEmissao = Campo(*this, GroupNFe, DS_NFe, "DBTextEmissao", "DATA_EMISSAO", "Data Emissão", 96, 8);
  DBTextValor = Campo(*this, GroupNFe, DS_NFe, "DBTextValor", "VALOR_TOTAL", "Valor", 96, 400);
  DBTextSituacao = Campo(*this, GroupNFe, DS_NFe, "DBTextSituacao", "SITUACAO_NOTA", "Situação", 116, 8);
  DBTextFeitoPor = Campo(*this, GroupNFe, DS_NFe, "DBTextFeitoPor", "USUARIO_CRIACAO", "Feito por", 116, 400);
  DBTextProtocolo = Campo(*this, GroupNFe, DS_NFe, "DBTextProtocolo", "PROTOCOLO", "Protocolo", 136, 8);
  GroupCancelamento = ComLegenda(ui::Place<ui::TGroupBox>(*this, GroupNFe, "GroupCancelamento"), " Cancelamento ");
  // The inner group ends at 158 + 30 = 188, just inside the 192 height of GroupNFe; making it
  // taller means raising both.
  GroupCancelamento->Top = 158;
  GroupCancelamento->Left = 8;
  GroupCancelamento->Width = 730;
  GroupCancelamento->Height = 30;
  DBTextProtocoloCancelamento = Campo(*this, GroupCancelamento, DS_NFe, "DBTextProtocoloCancelamento",
                                      "PROTOCOLO_CANCELAMENTO", "Protocolo", 12, 8);
  // Positions count from the inner group, which itself starts at 8, so 392 lines this caption up
  // with the right column at 400.
  DBTextUsuarioCancelamento = Campo(*this, GroupCancelamento, DS_NFe, "DBTextUsuarioCancelamento",
                                    "USUARIO_CANCELAMENTO", "Usuário", 12, 392);

  GroupEventos = ComLegenda(ui::Place<ui::TGroupBox>(*this, this, "GroupEventos"), " Eventos vinculados à NF-e  ");
  GroupEventos->Align = ui::TAlign::alClient;
  cxGridEventos = ui::Place<ui::TcxGrid>(*this, GroupEventos, "cxGridEventos");
  cxGridEventos->Align = ui::TAlign::alClient;
  // The view has no parent control; it belongs to the form and reaches the screen by becoming the
  // grid's ActiveView.
  cxGridEventosDBTableView = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGridEventosDBTableView");
  cxGridEventosDBTableView->SetDataSource(&DS_Eventos);
  cxGridEventos->ActiveView = cxGridEventosDBTableView;
  // Bound to the CHECK field, where the export takes 1 as ticked.
  auto* check = cxGridEventosDBTableView->CreateColumn("cxGridEventosCheck", "CHECK", "");
  check->IsCheck = true;
  check->Width = 20;
  cxGridEventosDBTableView->CreateColumn("cxGridEventosDataHora", "DATA_HORA", "Data Hora");
  cxGridEventosDBTableView->CreateColumn("cxGridEventosTipo", "TIPO", "Evento");
  cxGridEventosDBTableView->CreateColumn("cxGridEventosProtocolo", "PROTOCOLO", "Protocolo");
  cxGridEventosDBTableView->CreateColumn("cxGridEventosSituacao", "SITUACAO", "Situação");
  cxGridEventosDBTableView->CreateColumn("cxGridEventosMotivo", "MOTIVO", "Retorno SEFAZ");

  PanelSelecao = ui::Place<ui::TPanel>(*this, this, "PanelSelecao");
  PanelSelecao->Align = ui::TAlign::alBottom;
  PanelSelecao->Height = 30;
  // Side by side in one row, each wide enough for its caption.
  b_SelecionarTodos = ComLegenda(ui::Place<ui::TSpeedButton>(*this, PanelSelecao, "b_SelecionarTodos"),
                                 "Selecionar Todos");
  b_SelecionarTodos->Left = 4;
  b_SelecionarTodos->Top = 4;
  b_DesmarcarTodos = ComLegenda(ui::Place<ui::TSpeedButton>(*this, PanelSelecao, "b_DesmarcarTodos"),
                                "Desmarcar Todos");
  b_DesmarcarTodos->Left = 134;
  b_DesmarcarTodos->Top = 4;
  b_InverterSelecao = ComLegenda(ui::Place<ui::TSpeedButton>(*this, PanelSelecao, "b_InverterSelecao"),
                                 "Inverter Seleção");
  b_InverterSelecao->Left = 264;
  b_InverterSelecao->Top = 4;

  OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
  B_Exportar->OnClick = [this](ui::TObject* s) { B_ExportarClick(s); };
  B_Visualiza->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
  b_SelecionarTodos->OnClick = [this](ui::TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](ui::TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](ui::TObject* s) { b_InverterSelecaoClick(s); };
}

TF_Consultar_Eventos_NFe::~TF_Consultar_Eventos_NFe() {
  // Both hooks capture this form. They are removed before the members are destroyed, so no query
  // event can reach a form that is half gone.
  Q_NFe.AfterOpen = nullptr;
  Q_Eventos.OnNewRecord = nullptr;
  // The comparison keeps the destruction of one window from clearing the variable when it already
  // points to another.
  if (F_Consultar_Eventos_NFe == this) F_Consultar_Eventos_NFe = nullptr;
}

// --- entry point ------------------------------------------------------------------------

void TF_Consultar_Eventos_NFe::ConsultaEventosNFe(double id_nota_fiscal) {
  // Each query is closed before its parameter changes and then reopened, so the call also works
  // when an earlier note is still loaded.
  Q_NFe.Close();
  Q_NFe.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_NFe.Open();
  Q_Eventos.Close();
  Q_Eventos.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_Eventos.Open();
  // Must stay the last statement: closing the window frees the form, so no member may be used once
  // this returns.
  ShowModal();
}

// --- search --------------------------------------------------------------------------------

bool TF_Consultar_Eventos_NFe::ConfiguraConexao() {
  // Runs on every search, so a changed parameter takes effect at the next click without reopening
  // the window.
  Q_ParametrosEDoc.Close();
  Q_ParametrosEDoc.ParamByName("codigo_empresa").SetValue(RetornaEmpresa());
  Q_ParametrosEDoc.Open();
  struct Exigido {
    const char* campo;
    const char* mensagem;
  };
  // The order sets which warning appears first, since the check stops at the first null setting
  // and shows only that one.
  static const Exigido exigidos[] = {
      {"XML_HOST", "Atenção! Host não configurado!"},     {"XML_PORTA", "Atenção! Porta não configurada!"},
      {"XML_GRUPO", "Atenção! Grupo não configurado!"},   {"XML_USUARIO", "Atenção! Usuario não configurado!"},
      {"XML_SENHA", "Atenção! Senha não configurada!"},   {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"},
  };
  for (const Exigido& e : exigidos) {
    if (Q_ParametrosEDoc.FieldByName(e.campo).IsNull()) {
      Aviso(e.mensagem);
      return false;
    }
  }
  e_delimitador = Texto(Q_ParametrosEDoc.FieldByName("EDOC_DELIMITADOR"));
  // Null was refused above, so this covers a value that is present but reads as empty. Without a
  // delimiter LerEventoNFe would reject every line.
  if (e_delimitador.empty()) e_delimitador = "|";
  std::string host = Texto(Q_ParametrosEDoc.FieldByName("XML_HOST"));
  std::string porta = Texto(Q_ParametrosEDoc.FieldByName("XML_PORTA"));
  if (core::Trim(host).rfind("http", 0) == 0)
    ServerURL = host + ":" + porta;
  else
    ServerURL = "http://" + host + ":" + porta;
  // The password travels in the cookie because the manager requires it
  // there; it is never shown.
  IdHTTP.ConfigurarCredenciais(ServerURL, Texto(Q_ParametrosEDoc.FieldByName("CNPJ")),
                               Texto(Q_ParametrosEDoc.FieldByName("XML_GRUPO")),
                               Texto(Q_ParametrosEDoc.FieldByName("XML_USUARIO")),
                               Texto(Q_ParametrosEDoc.FieldByName("XML_SENHA")), e_delimitador);
  return true;
}

void TF_Consultar_Eventos_NFe::B_ImprimeClick(ui::TObject*) {
  ui::TScreen& tela = *ui::Screen();
  int cursor = tela.Cursor;
  tela.Cursor = ui::crHourGlass;
  // Restores the previous cursor on every way out, including the exceptions thrown below.
  core::ScopeGuard restaura([&] { tela.Cursor = cursor; });
  // ConfiguraConexao has already shown its warning, so the abort carries no text of its own.
  if (!ConfiguraConexao()) throw core::EAbort();
  std::string chave = Texto(Q_NFe.FieldByName("CHAVE_ACESSO"));
  std::string retorno;
  try {
    retorno = IdHTTP.Get("nfe", "consulta",
                         {{"Campos", kCamposEventos}, {"Visao", "TspdVWEventos"}, {"Filtro", "chavenota=" + chave}});
  } catch (const core::EAbort&) {
    // This handler has to come before the general one, which would otherwise be able to catch an
    // abort and show it as a query error.
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Erro ao executar consulta:" + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
    throw core::EAbort();
  }
  // A failure can also arrive as ordinary reply text with no exception from Get, so the text is
  // tested before it is read as events.
  if (retorno.find("EXCEPTION") != std::string::npos) {
    Aviso("Ocorreu um erro ao executar consulta: \"" + retorno + "\"");
    throw core::EAbort();
  }
  if (retorno.find("Nenhum registro encontrado") != std::string::npos) {
    ui::MessageDlg("Nenhum registro encontrado.", ui::TMsgDlgType::mtInformation, ui::mbOK);
    // Leaving here also skips the reopening below, so the list keeps its rows and ticks.
    throw core::EAbort();
  }
  std::vector<std::string> linhas = LinhasRetorno(retorno);
  // The events are the lines at odd positions; the lines between them are
  // the manager's own. An empty line is no event.
  for (size_t i = 0; i < linhas.size(); i += 2) {
    // Skipping is needed because LerEventoNFe raises for a blank line. The blank still counts as a
    // position, so the step of two goes on to 2, 4, 6 undisturbed.
    if (core::Trim(linhas[i]).empty()) continue;
    // Each event is stored before the next line is parsed, so a malformed line at position 4 comes
    // after those at 0 and 2 were handled.
    GravaEvento(LerEventoNFe(linhas[i], e_delimitador));
  }
  // Only a new execution of the query shows the inserted rows. It also clears all ticks, as CHECK
  // comes back as 0.
  Q_Eventos.Close();
  Q_Eventos.Open();
}

void TF_Consultar_Eventos_NFe::GravaEvento(const TEventoNFe& evento) {
  // The note comes from the open Q_NFe, not from the reply, so every event of a search is tied to
  // the note on screen.
  double id_nota = Q_NFe.FieldByName("ID_NOTA_FISCAL").AsFloat();
  db::TQuery existe;
  consulta::Prepara(existe, "Q_ExisteEvento",
      "SELECT COUNT(1) QTDE\n"
      "  FROM KORVA_NFE.NOTA_FISCAL_EVENTOS\n"
      " WHERE ID_NOTA_FISCAL = :id_nota_fiscal\n"
      "   AND HANDLE_EDOC = :handle_edoc");
  existe.ParamByName("id_nota_fiscal").SetAsFloat(id_nota);
  existe.ParamByName("handle_edoc").SetAsFloat(evento.handle);
  existe.Open();
  // Note and handle together identify an event. One already stored is left as it is: searching
  // again neither duplicates it nor updates its state or reason.
  if (existe.FieldByName("QTDE").AsInteger() > 0) return;

  std::string xml = evento.xml;
  // Removes the CDATA wrapper so that the bare document is stored: "<![CDATA[<a/>]]>" becomes
  // "<a/>". Text without the markers is unchanged.
  for (const char* marca : {"<![CDATA[", "]]>"}) xml = core::StringReplace(xml, marca, "");
  db::TQuery insere;
  consulta::Prepara(insere, "Q_InsereEvento",
      "INSERT INTO KORVA_NFE.NOTA_FISCAL_EVENTOS\n"
      "  (ID_NOTA_FISCAL_EVENTOS, ID_NOTA_FISCAL, HANDLE_EDOC, DATA_HORA, TIPO, PROTOCOLO, SITUACAO, MOTIVO, XML)\n"
      "VALUES\n"
      "  (:id_nota_fiscal_eventos, :id_nota_fiscal, :handle_edoc, :data_hora, :tipo, :protocolo, :situacao,\n"
      "   :motivo, :xml)");
  // The number is drawn only after the duplicate check, so repeated searches do not use up
  // sequence values on known events.
  insere.ParamByName("id_nota_fiscal_eventos").SetAsFloat(ProximoValorSequencia("KORVA_NFE.SQ_NOTA_FISCAL_EVENTOS"));
  insere.ParamByName("id_nota_fiscal").SetAsFloat(id_nota);
  insere.ParamByName("handle_edoc").SetAsFloat(evento.handle);
  // Converted before the insert runs, so a date that raises leaves no row for this event.
  core::Variant data = DataEventoNFe(evento.dataHora);
  db::TParam& pData = insere.ParamByName("data_hora");
  // The type is set ahead of the value so that the parameter has one even when it is cleared to
  // null.
  pData.SetDataType(db::TFieldType::ftDate);
  if (data.IsNull())
    pData.Clear();
  else
    pData.SetAsDate(data.AsDateTime());
  // Stores an empty field as NULL, with the string type declared first for the same reason as the
  // date.
  auto texto = [&](const char* nome, const std::string& valor) {
    db::TParam& p = insere.ParamByName(nome);
    p.SetDataType(db::TFieldType::ftString);
    if (valor.empty())
      p.Clear();
    else
      p.SetAsString(valor);
  };
  texto("tipo", evento.tipo);
  texto("protocolo", evento.protocolo);
  texto("situacao", evento.situacao);
  texto("motivo", evento.motivo);
  // The XML can be far longer than the other texts, so it is passed as a memo and does not go
  // through the helper above.
  insere.ParamByName("xml").SetAsMemo(xml);
  insere.ExecSQL();
}

// --- XML download ----------------------------------------------------------------------------

void TF_Consultar_Eventos_NFe::B_ExportarClick(ui::TObject*) {
  std::string pasta;
  // Cancelling the dialog, or getting no path from it, ends the export before anything is written.
  if (!ui::SelectDirectory("Selecione a pasta", pasta) || pasta.empty()) return;
  namespace fs = std::filesystem;
  std::string chave = Texto(Q_NFe.FieldByName("CHAVE_ACESSO"));
  int salvos = 0;
  PercorreEventos([&] {
    // This return leaves only the lambda, so the walk goes on with the next row. A ticked event
    // without XML is passed over and not counted.
    if (Q_Eventos.FieldByName("CHECK").AsInteger() != 1 || Q_Eventos.FieldByName("XML").IsNull()) return;
    fs::path arquivo = fs::path(pasta) / NomeArquivoEventoNFe(chave, Texto(Q_Eventos.FieldByName("TIPO")),
                                                              Q_Eventos.FieldByName("ID_NOTA_FISCAL_EVENTOS").AsFloat());
    // Binary mode writes the stored bytes without line end conversion. Since the same event always
    // gets the same name, exporting it again to that folder replaces the earlier file.
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    std::string xml = Q_Eventos.FieldByName("XML").AsString();
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    out.close();
    // Tested after close, which flushes the buffer, so one check covers a failed open, write or
    // flush. The exception ends the walk; files written before it remain.
    if (!out) throw core::EInOutError("Não foi possível gravar o arquivo " + arquivo.string());
    ++salvos;
  });
  // With no file written there is nothing to open, and the export ends without a message.
  if (salvos == 0) return;
  // The desktop's file manager opens the folder (it has no "as root" mode).
  if (ui::MessageDlg("Arquivos salvos na pasta selecionada. Deseja abrir a pasta?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYes | ui::mbNo) == ui::mrYes &&
      office::DirectoryExists(pasta))
    office::CommandRunner().Start(office::OpenCommand(pasta));
}

// --- selection -------------------------------------------------------------------------------

template <class F>
void TF_Consultar_Eventos_NFe::PercorreEventos(F&& f) {
  // Calls f once per event with Q_Eventos standing on that row. GetBookmark and the walk need an
  // open dataset with rows, hence the early exit.
  if (!Q_Eventos.Active() || Q_Eventos.IsEmpty()) return;
  db::TBookmark marca = Q_Eventos.GetBookmark();
  // Keeps the grid from following the cursor through every row during the walk.
  Q_Eventos.DisableControls();
  core::ScopeGuard volta([&] {
    // Runs even when f throws. The cursor goes back while the controls are still off, so the grid
    // never shows the intermediate position; the bookmark is checked first in case its row is
    // gone.
    if (Q_Eventos.BookmarkValid(marca)) Q_Eventos.GotoBookmark(marca);
    Q_Eventos.EnableControls();
  });
  // The loop does the moving, so f may edit and post the current row but must not navigate.
  for (Q_Eventos.First(); !Q_Eventos.Eof(); Q_Eventos.Next()) f();
}

void TF_Consultar_Eventos_NFe::MarcaEventos(int valor) {
  PercorreEventos([&] {
    // Each row needs its own Edit and Post, because the walk leaves the row after f returns.
    // Cached updates keep these posts in memory.
    Q_Eventos.Edit();
    Q_Eventos.FieldByName("CHECK").SetAsInteger(valor);
    Q_Eventos.Post();
  });
}

void TF_Consultar_Eventos_NFe::InverteEventos() {
  PercorreEventos([&] {
    int atual = static_cast<int>(Q_Eventos.FieldByName("CHECK").AsInteger());
    Q_Eventos.Edit();
    // Anything other than 1 counts as unticked: 1 becomes 0, and 0 becomes 1.
    Q_Eventos.FieldByName("CHECK").SetAsInteger(atual == 1 ? 0 : 1);
    Q_Eventos.Post();
  });
}

void TF_Consultar_Eventos_NFe::b_SelecionarTodosClick(ui::TObject*) { MarcaEventos(1); }
void TF_Consultar_Eventos_NFe::b_DesmarcarTodosClick(ui::TObject*) { MarcaEventos(0); }
void TF_Consultar_Eventos_NFe::b_InverterSelecaoClick(ui::TObject*) { InverteEventos(); }

// --- closing -----------------------------------------------------------------------------------

void TF_Consultar_Eventos_NFe::B_VisualizaClick(ui::TObject*) {
  // Both datasets are closed before the window starts to close. Closing the window by other means
  // skips this handler but still goes through FormClose.
  Q_NFe.Close();
  Q_Eventos.Close();
  Close();
}

// Only chooses the action; the form is released by the framework after the handler returns, so
// nothing is deleted here.
void TF_Consultar_Eventos_NFe::FormClose(ui::TObject*, ui::TCloseAction& Action) { Action = ui::TCloseAction::caFree; }

}  // namespace nf::edoc
