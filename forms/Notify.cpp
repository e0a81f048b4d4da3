// The notification queue and its dialog.
#include "forms/Notify.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/PesquisaGlobal.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/office/Shell.h"
#include "platform/ui/Application.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf {

// The name is copied out first: passing tag->variavel next to std::move(tag) in one call could
// read from a pointer already moved away.
void TEntidade::adicionarTag(std::shared_ptr<TTag> tag) {
  std::string nome = tag->variavel;
  ListaTags.AddObject(nome, std::move(tag));
}

// Shortcut that wraps the pair in a new tag. The order in which tags are added matters, because
// SubstituiVariavelMensagem applies them in that order.
void TEntidade::adicionarTag(const std::string& variavel, const std::string& valor) {
  auto t = std::make_shared<TTag>();
  t->variavel = variavel;
  t->valor = valor;
  adicionarTag(std::move(t));
}

namespace {

// Reads in binary so an attachment keeps its exact bytes. It raises when the file cannot be
// opened, so a missing file is not stored as an empty attachment.
std::string LeArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw core::EInOutError("Não foi possível ler o arquivo " + caminho);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The ";"-separated parts, empty ones included (a trailing ";" leaves one).
std::vector<std::string> Enderecos(const std::string& lista) {
  // "a;b;" gives "a", "b" and "", and an empty list gives one empty part. Callers have to deal
  // with the empty parts themselves.
  std::vector<std::string> partes;
  size_t inicio = 0;
  for (;;) {
    size_t p = lista.find(';', inicio);
    partes.push_back(lista.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (p == std::string::npos) break;
    inicio = p + 1;
  }
  return partes;
}

// A null value and a text of blanks both count as empty.
bool Vazio(const core::Variant& v) { return core::Trim(core::VarToStr(v)).empty(); }

// The block commits by itself, so a notice is stored before its attachments are inserted and stays
// stored if one of them fails. It starts with enviado = 0; the date and the user come from the
// database session.
constexpr const char* kSqlInsereNotificacao =
    "BEGIN\n"
    "  INSERT INTO korva.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao,\n"
    "    tipo, remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)\n"
    "  VALUES (:id_notificacao, :id_processo_notificacao, sysdate, trim(user),\n"
    "    :tipo, :remetente, :destinatario, :assunto, :mensagem, 0, :tabela, :chave, :codigo_empresa);\n"
    "  COMMIT;\n"
    "END;";

// The attachment's own key comes from a sequence inside the statement, while ID_NOTIFICACAO must
// be the number that notificar drew for the notice.
constexpr const char* kSqlInsereAnexo =
    "INSERT INTO KORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
    "VALUES (KORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)";

}  // namespace

// --- form definition ------------------------------------------------------------------

TF_Notify::TF_Notify(ui::TComponent* owner)
    : TF_Single_Form5(owner),
      qryDestinatario({{"SELECIONADO", db::TFieldType::ftInteger, 0},
                       {"CODIGO", db::TFieldType::ftFloat, 0},
                       {"RAZAO_SOCIAL", db::TFieldType::ftString, 200},
                       {"EMAIL", db::TFieldType::ftString, 4000},
                       {"ID_ENTIDADE", db::TFieldType::ftFloat, 0}}),
      dsDestinatario(&qryDestinatario) {
  Name = "F_Notify";
  SetCaption("Notificação");
  for (db::TQuery* q : {&qryRemetente, &qryEntidade, &qryInserirNotificacoes, &qryInserirAnexoNotificacao})
    consulta::Prepara(*q);
  qryRemetente.Name = "qryRemetente";
  // ORDEM puts the process's default sender ahead of the user's own addresses, so the first entry,
  // which gerenciarNotificacoes selects, is the default when there is one.
  qryRemetente.SQL.SetText(
      "SELECT 1 ORDEM, P.REMETENTE_DEFAULT EMAIL\n"
      "  FROM KORVA.PROCESSO_NOTIFICACAO P\n"
      " WHERE P.ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO\n"
      "   AND P.REMETENTE_DEFAULT IS NOT NULL\n"
      "UNION ALL\n"
      "SELECT 2 ORDEM, EE.EMAIL\n"
      "  FROM KORVA_VEN.ENTIDADE_EMAIL EE, KORVA_RH.FUNCIONARIO F\n"
      " WHERE EE.ID_ENTIDADE = F.ID_ENTIDADE\n"
      "   AND F.USERNAME = :USUARIO\n"
      " ORDER BY 1");
  qryEntidade.Name = "qryEntidade";
  // The outer join returns one row with a null EMAIL for an entity without addresses, so it still
  // reaches the recipient grid. An address without a type counts as 'PE'.
  qryEntidade.SQL.SetText(
      "SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME, EE.EMAIL, NVL(EE.TIPO_MAIL, 'PE') TIPO_MAIL\n"
      "  FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.ENTIDADE_EMAIL EE\n"
      " WHERE EE.ID_ENTIDADE(+) = E.ID_ENTIDADE\n"
      "   AND E.ID_ENTIDADE = :ID_ENTIDADE\n"
      " ORDER BY EE.ID_ENTIDADE_EMAIL");
  qryInserirNotificacoes.Name = "qryInserirNotificacoes";
  qryInserirNotificacoes.SQL.SetText(kSqlInsereNotificacao);
  qryInserirAnexoNotificacao.Name = "qryInserirAnexoNotificacao";
  qryInserirAnexoNotificacao.SQL.SetText(kSqlInsereAnexo);
  qryDestinatario.Name = "qryDestinatario";
  dsDestinatario.Name = "dsDestinatario";

  btnEnviar = NewToolButton(*this, *ToolBar1, "btnEnviar", "&Enviar", "Enviar Notificação");
  pnlDados = ui::Place<ui::TPanel>(*this, this, "pnlDados");
  pnlDados->Align = ui::TAlign::alClient;
  cmbRemetente = ui::Place<ui::TComboBox>(*this, pnlDados, "cmbRemetente");
  edtAssunto = ui::Place<ui::TEdit>(*this, pnlDados, "edtAssunto");
  btnLocalizarAssunto = NewToolButton(*this, *pnlDados, "btnLocalizarAssunto", "", "Selecionar o Assunto");
  meMensagens = ui::Place<ui::TMemo>(*this, pnlDados, "meMensagens");
  // The height without the attachments panel; gerenciarNotificacoes switches between this and the
  // shorter one.
  meMensagens->Height = 378;
  grdDestinatario = ui::Place<ui::TcxGrid>(*this, pnlDados, "grdDestinatario");
  grdDestinatarioTV = new ui::TcxGridDBTableView(this);
  grdDestinatarioTV->Name = "grdDestinatarioTV";
  // The view reads through dsDestinatario, a member of this form, and the destructor has to undo
  // this link.
  grdDestinatarioTV->SetDataSource(&dsDestinatario);
  grdDestinatario->ActiveView = grdDestinatarioTV;
  auto* sel = grdDestinatarioTV->CreateColumn("grdDestinatarioTVSELECIONADO", "SELECIONADO", "");
  // SELECIONADO holds 1 or 0 and is shown as a check box; the sending code takes just the rows
  // with 1.
  sel->IsCheck = true;
  grdDestinatarioTV->CreateColumn("grdDestinatarioTVCODIGO", "CODIGO", "Código");
  grdDestinatarioTV->CreateColumn("grdDestinatarioTVRAZAO_SOCIAL", "RAZAO_SOCIAL", "Razão Social");
  grdDestinatarioTV->CreateColumn("grdDestinatarioTVEMAIL", "EMAIL", "e-mail");
  btnEmailDestinatario = NewToolButton(*this, *pnlDados, "btnEmailDestinatario", "", "");
  b_SelecionarTodos = NewToolButton(*this, *pnlDados, "b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos");
  b_DesmarcarTodos = NewToolButton(*this, *pnlDados, "b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos");
  b_InverterSelecao = NewToolButton(*this, *pnlDados, "b_InverterSelecao", "Inverter Seleção", "Inverter Seleção");
  pnlAnexos = ui::Place<ui::TPanel>(*this, pnlDados, "pnlAnexos");
  lvAnexos = ui::Place<TListView>(*this, pnlAnexos, "lvAnexos");
  btnAnexarArquivo = NewToolButton(*this, *pnlAnexos, "btnAnexarArquivo", "Anexar Arquivo", "Anexar Arquivo");
  btnRemoverAnexo = NewToolButton(*this, *pnlAnexos, "btnRemoverAnexo", "Remover Anexo", "Remover Anexo");
  opdCaminhoDocumento = new ui::TOpenDialog(this);
  opdCaminhoDocumento->Name = "opdCaminhoDocumento";
  opdCaminhoDocumento->Filter = "Todos os arquivos (*.*)|*.*";

  btnEnviar->OnClick = [this](ui::TObject* s) { btnEnviarClick(s); };
  btnLocalizarAssunto->OnClick = [this](ui::TObject* s) { btnLocalizarAssuntoClick(s); };
  btnEmailDestinatario->OnClick = [this](ui::TObject* s) { btnEmailDestinatarioClick(s); };
  btnAnexarArquivo->OnClick = [this](ui::TObject* s) { btnAnexarArquivoClick(s); };
  btnRemoverAnexo->OnClick = [this](ui::TObject* s) { btnRemoverAnexoClick(s); };
  lvAnexos->OnDblClick = [this](ui::TObject* s) { lvAnexosDblClick(s); };
  b_SelecionarTodos->OnClick = [this](ui::TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](ui::TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](ui::TObject* s) { b_InverterSelecaoClick(s); };
}

// The data source and dataset are members and are destroyed before the base class, which still
// owns the view. Unlinking first keeps the view from pointing at a destroyed source.
TF_Notify::~TF_Notify() { grdDestinatarioTV->SetDataSource(nullptr); }

// --- the queue ---------------------------------------------------------------------------

std::string TF_Notify::SubstituiVariavelMensagem(const TListaNomeada<TTag>& tags, const std::string& texto) {
  // Each tag works on the result of the one before, so a value can itself be expanded. With [A] =
  // "[B]" followed by [B] = "7", the text "[A]" ends as "7"; in the opposite order it ends as
  // "[B]".
  std::string r = texto;
  for (int i = 0; i < tags.Count(); ++i) {
    const TTag& t = *tags.Objects(i);
    // A tag without a name has nothing to search for and is skipped.
    if (t.variavel.empty()) continue;
    r = core::StringReplace(r, t.variavel, t.valor, true, true);
  }
  return r;
}

// Writes one queue row per notice and then its attachments. Errors are shown at once and the loop
// goes on, so several notices can be stored although the result is false. An empty list also gives
// false.
bool TF_Notify::notificar(const TListaNotificacoes& lista) {
  bool tudo = !lista.empty();
  for (const auto& n : lista) {
    // Dereferenced without a test, so each notice must carry an entity.
    TEntidade& entidade = *n->Entidade;
    std::vector<std::shared_ptr<TAnexo>> anexos;
    std::string nomes;
    for (int i = 0; i < n->ListaAnexos.Count(); ++i) {
      const auto& a = n->ListaAnexos.Objects(i);
      // An attachment with idEntidade 0 goes with every notice; any other goes only with the
      // entity it names. For entity 5, attachments marked 0 and 5 are kept and one marked 8 is
      // left out.
      if (core::Variant::Compare(a->idEntidade, 0) != 0 && a->idEntidade != entidade.idEntidade) continue;
      anexos.push_back(a);
      // Builds the readable list, for example "a.pdf; b.pdf".
      nomes += (nomes.empty() ? "" : "; ") + a->nomeArquivo;
    }
    int tag = entidade.ListaTags.IndexOf(kTagListaAnexo);
    // The file list must be in the tag before the two substitutions below, or the texts would show
    // its old value. This changes the entity object itself, which is shared with whoever else
    // holds it.
    if (tag >= 0) entidade.ListaTags.Objects(tag)->valor = nomes;
    std::string mensagem = SubstituiVariavelMensagem(entidade.ListaTags, core::VarToStr(n->mensagem));
    std::string assunto = SubstituiVariavelMensagem(entidade.ListaTags, core::VarToStr(n->assunto));

    double id = 0;
    try {
      // The number is drawn before the insert because the attachments need it as well. Being
      // inside the try, a failure here is reported like a failed insert.
      id = ProximoValorSequencia("KORVA.SQ_NOTIFICACAO");
      db::TQuery& q = qryInserirNotificacoes;
      q.ParamByName("id_notificacao").SetAsFloat(id);
      q.ParamByName("id_processo_notificacao").SetValue(n->idProcesso);
      q.ParamByName("tipo").SetAsString("E");
      q.ParamByName("remetente").SetAsString(core::VarToStr(n->remetente));
      q.ParamByName("destinatario").SetAsString(core::VarToStr(n->destinatario));
      q.ParamByName("assunto").SetAsString(assunto);
      q.ParamByName("mensagem").SetAsMemo(mensagem);
      q.ParamByName("tabela").SetAsString(core::VarToStr(n->tabela));
      q.ParamByName("chave").SetAsString(core::VarToStr(n->chave));
      q.ParamByName("codigo_empresa").SetValue(n->codigoEmpresa);
      q.ExecSQL();
    } catch (const core::Exception& e) {
      ui::MessageDlg("Erro ao gerar Notificação. Erro: " + e.Message(), ui::TMsgDlgType::mtError, ui::mbOK);
      tudo = false;
      // Without a stored notice there is no row for the attachments to belong to, so they are
      // skipped too.
      continue;
    }
    for (const auto& a : anexos) {
      // Each attachment has its own try: an unreadable file is reported and turns the result to
      // false, and the remaining ones are still stored.
      try {
        db::TQuery& q = qryInserirAnexoNotificacao;
        q.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
        q.ParamByName("ANEXO").SetAsBlob(LeArquivo(a->caminhoArquivo));
        q.ParamByName("NOME_ARQUIVO").SetAsString(a->nomeArquivo);
        q.ExecSQL();
      } catch (const core::Exception& e) {
        ui::MessageDlg("Erro ao gerar Anexo Notificação. Erro: " + e.Message(), ui::TMsgDlgType::mtError,
                       ui::mbOK);
        tudo = false;
      }
    }
  }
  return tudo;
}

// Returns -1 for a missing path, a folder or a failed query. The error_code overloads keep these
// cases from raising.
int64_t TF_Notify::TamanhoArquivoBytes(const std::string& caminho) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(caminho, ec)) return -1;
  auto n = std::filesystem::file_size(caminho, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

std::string TF_Notify::FormataTamanhoArquivo(int64_t bytes) {
  constexpr double kKb = 1024.0, kMb = 1048576.0, kGb = 1073741824.0;
  double b = static_cast<double>(bytes);
  // Tested from the largest unit down with strict limits, so an exact limit stays in the smaller
  // unit: 1048576 bytes show as 1024 Kb, 1024 as bytes, and 1536 as 1.5 Kb.
  if (b > kGb) return core::FormatFloat("#.## Gb", b / kGb);
  if (b > kMb) return core::FormatFloat("#.## Mb", b / kMb);
  if (b <= kKb) return core::FormatFloat("#.## bytes", b);
  return core::FormatFloat("#.## Kb", b / kKb);
}

std::string TF_Notify::getTamanhoArquivoFormatado(const std::string& caminho) {
  return FormataTamanhoArquivo(TamanhoArquivoBytes(caminho));
}

// Checks the form of a single address by simple rules, without contacting anything. The caller
// must split lists and trim blanks first, as a blank is not among the refused characters.
bool TF_Notify::ValidaEmail(const std::string& email) {
  // Compared as whole code points, because accented letters take several bytes in UTF-8 and a byte
  // search could match parts of other characters. The static is built just once.
  static const std::u32string proibidos =
      core::ToU32("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
  std::u32string e = core::ToU32(email);
  // At least eight characters are required. This also guarantees that front() and back() below
  // have something to read.
  if (e.size() <= 7) return false;
  size_t arrobas = 0, pontos = 0;
  for (char32_t c : e) {
    if (c == U'@') ++arrobas;
    if (c == U'.') ++pontos;
    if (proibidos.find(c) != std::u32string::npos) return false;
  }
  // Exactly one @ is accepted, so two addresses joined by another separator fail here.
  if (arrobas != 1 || pontos == 0) return false;
  auto ponta = [](char32_t c) { return c == U'.' || c == U'@'; };
  // Ruling out an @ at either end makes the accesses at a - 1 and a + 1 below valid.
  if (ponta(e.front()) || ponta(e.back())) return false;
  size_t a = e.find(U'@');
  return e[a - 1] != U'.' && e[a + 1] != U'.';
}

// --- the dialog -----------------------------------------------------------------------------

std::string TF_Notify::TipoEmailProcesso() const {
  // Maps the process to the address type it uses: FI is shown as Financeiro and CP as Compras in
  // the address search. An empty result means no restriction by type; RegistraEmailsEntidade
  // replaces it with PE.
  if (idProcesso == 1) return "FI";
  if (idProcesso == 2) return "CP";
  return "";
}

std::shared_ptr<TEntidade> TF_Notify::EntidadePorId(const core::Variant& id) const {
  // Returns the first entity with that id, or null when there is none, which the caller has to
  // test.
  for (const auto& e : ListaEntidades)
    if (e->idEntidade == id) return e;
  return nullptr;
}

void TF_Notify::FormCreate(ui::TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // The search form is shared through the global pointer and created just when there is none. The
  // application owns it, so it outlives this dialog.
  if (!F_PesquisaGlobal2) {
    auto* f = new TF_PesquisaGlobal2(ui::Application());
    F_PesquisaGlobal2 = f;
    f->AfterConstruction();
    ClearOnDestroy(*f, F_PesquisaGlobal2);
  }
  // The recipient set is opened here so that the grid has an active, empty dataset until
  // gerenciarNotificacoes fills it.
  qryDestinatario.Open();
}

void TF_Notify::FormDestroy(ui::TObject* Sender) { TF_Single_Form5::FormDestroy(Sender); }

// Prepares the dialog for one table, company and process, and loads senders and recipients. It has
// to run before sending, since the notices take their table, process and company from the fields
// set here.
void TF_Notify::gerenciarNotificacoes(const std::string& tabela,
                                      const std::vector<std::shared_ptr<TEntidade>>& entidades, bool exibeAnexos,
                                      const core::Variant& empresa, int processo) {
  // Set before the recipients are loaded, because alimentarGridDestinatario picks the address type
  // from it.
  idProcesso = processo;
  vTabela = tabela;
  codigoEmpresa = empresa;
  pnlAnexos->SetVisible(exibeAnexos);
  // Shortens the message box by 130 (378 - 248) when the attachments panel is shown.
  meMensagens->Height = exibeAnexos ? 248 : 378;
  // Closing drops the in-memory rows, so recipients from an earlier call do not remain.
  qryDestinatario.Close();
  qryDestinatario.Open();

  qryRemetente.Close();
  qryRemetente.ParamByName("ID_PROCESSO").SetAsInteger(processo);
  qryRemetente.ParamByName("USUARIO").SetAsString(core::Trim(RetornaUsuario()));
  qryRemetente.Open();
  cmbRemetente->Items.Clear();
  for (qryRemetente.First(); !qryRemetente.Eof(); qryRemetente.Next())
    cmbRemetente->Items.Add(qryRemetente.FieldByName("EMAIL").AsString());
  qryRemetente.Close();
  // Selects the first sender; -1 leaves the box without a selection when the query found none.
  cmbRemetente->SetItemIndex(cmbRemetente->Items.Count() > 0 ? 0 : -1);

  ListaEntidades = entidades;
  alimentarGridDestinatario();
}

// Appends one recipient row per entity and does not clear the grid, so the caller must have
// emptied it. An entity without a suitable address still gets a row, where the user can fill one
// in.
void TF_Notify::alimentarGridDestinatario() {
  std::string tipo = TipoEmailProcesso();
  for (const auto& entidade : ListaEntidades) {
    qryEntidade.Close();
    qryEntidade.ParamByName("ID_ENTIDADE").SetValue(entidade->idEntidade);
    qryEntidade.Open();
    // No row at all means the entity itself does not exist, as the outer join would return one
    // even without addresses.
    if (qryEntidade.IsEmpty()) continue;
    std::string emails;
    for (qryEntidade.First(); !qryEntidade.Eof(); qryEntidade.Next()) {
      std::string email = qryEntidade.FieldByName("EMAIL").AsString();
      // Given a FI, a PE and another FI address, process 1 joins the first and third as
      // "first;third"; a process without a type takes all three.
      if (email.empty() || (!tipo.empty() && qryEntidade.FieldByName("TIPO_MAIL").AsString() != tipo)) continue;
      emails += (emails.empty() ? "" : ";") + email;
    }
    // The loop ended past the last row, so the cursor goes back before the code and name are read.
    qryEntidade.First();
    qryDestinatario.Append();
    // Recipients start selected; the user unchecks those who should get nothing.
    qryDestinatario.FieldByName("SELECIONADO").SetValue(1);
    qryDestinatario.FieldByName("CODIGO").SetValue(qryEntidade.FieldByName("CODIGO_ENTIDADE").Value());
    qryDestinatario.FieldByName("RAZAO_SOCIAL").SetValue(qryEntidade.FieldByName("NOME").Value());
    qryDestinatario.FieldByName("EMAIL").SetAsString(emails);
    qryDestinatario.FieldByName("ID_ENTIDADE").SetValue(entidade->idEntidade);
    qryDestinatario.Post();
  }
  qryEntidade.Close();
  qryDestinatario.First();
}

// 1 selects all rows, 0 clears them, and a negative value inverts each one.
void TF_Notify::MarcaTodos(int como) {
  // An edit still open in the grid is settled before the cursor moves.
  qryDestinatario.CheckBrowseMode();
  for (qryDestinatario.First(); !qryDestinatario.Eof(); qryDestinatario.Next()) {
    db::TField& f = qryDestinatario.FieldByName("SELECIONADO");
    // When inverting, whatever is not 1 becomes 1, so an unset mark turns into a selected one.
    int valor = como >= 0 ? como : (f.AsInteger() == 1 ? 0 : 1);
    qryDestinatario.Edit();
    f.SetValue(valor);
    qryDestinatario.Post();
  }
  qryDestinatario.First();
}

void TF_Notify::b_SelecionarTodosClick(ui::TObject*) { MarcaTodos(1); }
void TF_Notify::b_DesmarcarTodosClick(ui::TObject*) { MarcaTodos(0); }
void TF_Notify::b_InverterSelecaoClick(ui::TObject*) { MarcaTodos(-1); }

// Stops on the first selected row and leaves the cursor there; alimentarListaNotificacoes goes
// back to the first row by itself.
bool TF_Notify::ExisteDestinatarioSelecionado() {
  qryDestinatario.CheckBrowseMode();
  for (qryDestinatario.First(); !qryDestinatario.Eof(); qryDestinatario.Next())
    if (qryDestinatario.FieldByName("SELECIONADO").AsInteger() == 1) return true;
  return false;
}

void TF_Notify::btnEmailDestinatarioClick(ui::TObject*) {
  if (qryDestinatario.IsEmpty()) return;
  qryDestinatario.CheckBrowseMode();
  // The code comes from the entity row, formatted as a number: no text of
  // the user's reaches the statement.
  std::string codigo = std::to_string(qryDestinatario.FieldByName("CODIGO").AsInteger());
  std::string tipo = TipoEmailProcesso();
  std::string sql =
      "SELECT EE.EMAIL \"Email\",\n"
      "       DECODE(NVL(EE.TIPO_MAIL, 'PE'), 'FI', 'Financeiro', 'FA', 'Faturamento', 'CO', 'Comercial',\n"
      "              'EX', 'Exportação', 'PE', 'Pessoal', 'CP', 'Compras', 'Transferencia de Arquivos') \"Tipo\"\n"
      "  FROM KORVA_VEN.ENTIDADE_EMAIL EE, KORVA_VEN.ENTIDADE E\n"
      " WHERE EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND E.CODIGO_ENTIDADE = " + codigo;
  // The type is one of the fixed codes from TipoEmailProcesso, so joining it into the statement
  // brings in no typed text.
  if (!tipo.empty()) sql += "\n   AND NVL(EE.TIPO_MAIL, 'PE') = '" + tipo + "'";
  core::Variant escolhido = PesquisaGlobal2().Open(sql, 1, 1, 1, pgWordSearch);
  // Nothing chosen leaves the recipient as it is.
  if (escolhido.IsNullOrEmpty()) return;
  std::string email = qryDestinatario.FieldByName("EMAIL").AsString();
  qryDestinatario.Edit();
  // The chosen address is added with ";", the separator that Enderecos splits on: "a" plus "b"
  // becomes "a;b", and an empty field gets just "b".
  qryDestinatario.FieldByName("EMAIL").SetAsString(email + (email.empty() ? "" : ";") + escolhido.AsString());
  qryDestinatario.Post();
}

void TF_Notify::btnLocalizarAssuntoClick(ui::TObject*) {
  std::string processo = std::to_string(idProcesso);
  // The process number is an int turned into text, so the joined statement contains no user input.
  core::Variant id = PesquisaGlobal2().Open(
      "SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\"\n"
      "  FROM KORVA.AUTO_TEXTO\n"
      " WHERE ID_PROCESSO_NOTIFICACAO = " + processo,
      1, 2, 1, pgWordSearch);
  if (id.IsNullOrEmpty()) return;
  std::string condicao = "ID_PROCESSO_NOTIFICACAO = " + processo;
  // The subject replaces what was there, while the message on the next line is added after the
  // existing lines, so text already typed is kept.
  edtAssunto->SetText(core::VarToStr(RetornaValorCampo("KORVA.AUTO_TEXTO", "ASSUNTO", "ID_AUTO_TEXTO", condicao, id)));
  meMensagens->Lines.Add(core::VarToStr(RetornaValorCampo("KORVA.AUTO_TEXTO", "MENSAGEM", "ID_AUTO_TEXTO", condicao, id)));
}

bool TF_Notify::adicionarAnexo(std::shared_ptr<TAnexo> anexo) {
  // The file name without its folder is the key: a second "nota.pdf" from another folder is
  // refused.
  if (listaAnexos.IndexOf(anexo->nomeArquivo) >= 0) {
    ui::MessageDlg("ATENÇÃO: O Arquivo \" " + anexo->nomeArquivo + "\" já foi anexado. Por favor verifique.",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    return false;
  }
  // Zero marks it for all recipients, which is the value notificar tests for.
  anexo->idEntidade = 0;
  // Copied before the move below, as the pointer may be empty by the time the name is read.
  std::string nome = anexo->nomeArquivo;
  listaAnexos.AddObject(nome, std::move(anexo));
  ListaAnexos();
  return true;
}

void TF_Notify::removerAnexo(int indice) {
  // The list view has index -1 when nothing is selected, so removing without a selection does
  // nothing.
  if (indice < 0 || indice >= listaAnexos.Count()) return;
  listaAnexos.Delete(indice);
  ListaAnexos();
}

// Rebuilds the visible list from listaAnexos in the same order. The remove and double-click
// handlers rely on this, since they use the view's index on listaAnexos.
void TF_Notify::ListaAnexos() {
  lvAnexos->Items.clear();
  for (int i = 0; i < listaAnexos.Count(); ++i)
    lvAnexos->Items.push_back({listaAnexos.Strings(i), {listaAnexos.Objects(i)->tamanhoArquivo}});
  // Keeps the selection in range: with index 2 and two items left it becomes 1, and with none left
  // it becomes -1.
  if (lvAnexos->ItemIndex >= static_cast<int>(lvAnexos->Items.size()))
    lvAnexos->ItemIndex = static_cast<int>(lvAnexos->Items.size()) - 1;
}

void TF_Notify::btnAnexarArquivoClick(ui::TObject*) {
  if (!opdCaminhoDocumento->Execute()) return;
  auto a = std::make_shared<TAnexo>();
  a->caminhoArquivo = opdCaminhoDocumento->FileName;
  // Only the last part of the path becomes the name stored with the notice; the full path is kept
  // for reading the file when sending.
  a->nomeArquivo = std::filesystem::path(a->caminhoArquivo).filename().string();
  a->tamanhoArquivo = getTamanhoArquivoFormatado(a->caminhoArquivo);
  adicionarAnexo(std::move(a));
}

void TF_Notify::btnRemoverAnexoClick(ui::TObject*) { removerAnexo(lvAnexos->ItemIndex); }

void TF_Notify::lvAnexosDblClick(ui::TObject*) {
  int i = lvAnexos->ItemIndex;
  if (i < 0 || i >= listaAnexos.Count()) return;
  office::ShellOpen(listaAnexos.Objects(i)->caminhoArquivo);
}

void TF_Notify::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  // Redraws the view from the list each time the dialog is shown.
  ListaAnexos();
}

// Builds one notice per selected row from the current contents of the dialog, without checking
// them; validarListaDeEmail does that. Several addresses of one entity stay together in a single
// destinatario text.
TListaNotificacoes TF_Notify::alimentarListaNotificacoes() {
  TListaNotificacoes lista;
  qryDestinatario.CheckBrowseMode();
  std::string remetente = cmbRemetente->Text();
  for (qryDestinatario.First(); !qryDestinatario.Eof(); qryDestinatario.Next()) {
    if (qryDestinatario.FieldByName("SELECIONADO").AsInteger() != 1) continue;
    auto n = std::make_shared<TNotificacoes>();
    n->assunto = edtAssunto->Text();
    n->mensagem = meMensagens->Text();
    n->remetente = remetente;
    n->destinatario = qryDestinatario.FieldByName("EMAIL").AsString();
    n->tabela = vTabela;
    // The entity's id serves as the row key, for finding its entity below and for storing its
    // addresses in RegistraEmailsEntidade.
    n->chave = qryDestinatario.FieldByName("ID_ENTIDADE").Value();
    n->nome = qryDestinatario.FieldByName("RAZAO_SOCIAL").Value();
    n->idProcesso = idProcesso;
    n->codigoEmpresa = codigoEmpresa;
    // The notices share the attachment objects with the dialog; only the pointers are copied.
    for (int i = 0; i < listaAnexos.Count(); ++i) n->ListaAnexos.AddObject(listaAnexos.Strings(i), listaAnexos.Objects(i));
    // Brings in the entity's tags for the text substitution. Without a match the notice keeps the
    // Entidade it was created with.
    if (auto e = EntidadePorId(n->chave)) n->Entidade = e;
    lista.push_back(std::move(n));
  }
  qryDestinatario.First();
  return lista;
}

// Stops at the first notice with a problem and names its entity. Nothing is stored here, so a
// false result leaves the database as it was.
bool TF_Notify::validarListaDeEmail(const TListaNotificacoes& lista) {
  for (const auto& n : lista) {
    std::string problema;
    // The missing-field tests form one chain, so a notice reports a single problem, and addresses
    // are examined only once all fields are filled.
    if (Vazio(n->mensagem)) problema = "É Necessário Informar uma Mensagem para a Entidade: ";
    else if (Vazio(n->remetente)) problema = "É Necessário Informar o Remetente para a Entidade: ";
    else if (Vazio(n->assunto)) problema = "É Necessário Informar o Assunto para a Entidade: ";
    else if (Vazio(n->destinatario)) problema = "É Necessário informar o Email para a Entidade: ";
    else
      for (const std::string& e : Enderecos(core::VarToStr(n->destinatario)))
        if (!ValidaEmail(core::Trim(e))) {
          problema = "Email Inválido para a Entidade: ";
          break;
        }
    if (!problema.empty()) {
      ui::MessageDlg(problema + core::VarToStr(n->chave) + " - " + core::VarToStr(n->nome) + "!",
                     ui::TMsgDlgType::mtWarning, ui::mbOK);
      return false;
    }
  }
  return true;
}

// Adds addresses typed in the dialog to the entity's own list, so they are offered next time. It
// expects a list that has passed validation.
void TF_Notify::RegistraEmailsEntidade(const TListaNotificacoes& lista) {
  std::string tipo = TipoEmailProcesso();
  // PE is also what the queries assume for an address without a type, so the existence test and
  // the insert agree.
  if (tipo.empty()) tipo = "PE";
  for (const auto& n : lista) {
    for (std::string e : Enderecos(core::VarToStr(n->destinatario))) {
      // Line breaks are removed inside the address as well as at its ends; the loop variable is a
      // copy, so the notice keeps its text.
      e = core::Trim(core::StringReplace(core::StringReplace(e, "\r", ""), "\n", ""));
      if (e.empty()) continue;
      try {
        db::TQuery existe;
        consulta::Prepara(existe);
        // Compares without regard to case and within the same type, so an address known under
        // another type is stored again for this one.
        existe.SQL.SetText(
            "SELECT COUNT(*) QTDE FROM KORVA_VEN.ENTIDADE_EMAIL\n"
            " WHERE ID_ENTIDADE = :ID_ENTIDADE AND NVL(TIPO_MAIL, 'PE') = :TIPO_MAIL\n"
            "   AND UPPER(EMAIL) = UPPER(:EMAIL)");
        existe.ParamByName("ID_ENTIDADE").SetValue(n->chave);
        existe.ParamByName("TIPO_MAIL").SetAsString(tipo);
        existe.ParamByName("EMAIL").SetAsString(e);
        existe.Open();
        // Also catches a duplicate within the same list, as the first insert has been committed by
        // then.
        if (existe.FieldByName("QTDE").AsInteger() > 0) continue;
        db::TQuery insere;
        consulta::Prepara(insere);
        // Commits on its own, so a new address remains stored even if the notice fails afterwards.
        insere.SQL.SetText(
            "BEGIN\n"
            "  INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)\n"
            "  VALUES (KORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL);\n"
            "  COMMIT;\n"
            "END;");
        insere.ParamByName("ID_ENTIDADE").SetValue(n->chave);
        insere.ParamByName("TIPO_MAIL").SetAsString(tipo);
        insere.ParamByName("EMAIL").SetAsString(core::LowerCase(e));
        insere.ExecSQL();
      } catch (const core::Exception&) {
        // an address that cannot be stored does not stop the notices
      }
    }
  }
}

// Confirms, builds, validates, stores new addresses and only then queues. Validation has to come
// before the two storing steps, because both commit as they go and could not be taken back.
void TF_Notify::btnEnviarClick(ui::TObject*) {
  if (ui::MessageDlg("Deseja Enviar as Notificações?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  if (!ExisteDestinatarioSelecionado()) {
    ui::MessageDlg("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  try {
    notificacoes = alimentarListaNotificacoes();
    // An invalid notice keeps the dialog open, so nothing typed is lost.
    if (!validarListaDeEmail(notificacoes)) {
      notificacoes.clear();
      return;
    }
    RegistraEmailsEntidade(notificacoes);
    bool ok = notificar(notificacoes);
    notificacoes.clear();
    // A failed notice was shown already; success is said only when all went.
    if (ok) ui::MessageDlg("Notificações Geradas com Sucesso!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  } catch (const core::EAbort&) {
    // An abort is the silent exception, so it passes on without a message and must be caught ahead
    // of the general handler. The dialog is not closed on this path.
    throw;
  } catch (const core::Exception& e) {
    notificacoes.clear();
    ui::MessageDlg("Erro: " + e.Message(), ui::TMsgDlgType::mtError, ui::mbOK);
  }
  // Reached after success and after reported errors alike; only a declined question, a missing
  // selection, a failed validation or an abort leaves the dialog open.
  Close();
}

}  // namespace nf
