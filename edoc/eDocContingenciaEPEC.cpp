// The EPEC contingency window: its definition, the list of EPEC invoices
// still waiting, the selection, and the run that rebuilds (optionally) and
// resolves the ticked invoices through the manager form.
#include "edoc/eDocContingenciaEPEC.h"

#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "runtime/BaseForms.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The company's EPEC invoices still in processing or refused, and those
// processed while the window lives (key list 2).
const char* const kSqlNota =
    "SELECT DECODE(NF.SITUACAO, 'P', 1, 'D', 1, 'R', 1, 0) SEL,\n"
    "       NVL(M.CODIGO, '55') MODELO, NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.ID_NOTA_FISCAL,\n"
    "       DECODE(NF.FORMA_EMISSAO, 1, 'Normal', 4, 'EPEC', 5, 'FS-DA', 6, 'SVC-AN', 7, 'SVC-RS') MODO,\n"
    "       KORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO) SITUACAO_NOTA,\n"
    "       D.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST, D.NOME NOME_DEST,\n"
    "       NF.DATA_EMISSAO, NF.DATA_SAIDA_ENTRADA, NF.VALOR_TOTAL, NF.CATEGORIA,\n"
    "       NF.USUARIO_CRIACAO CRIACAO, NF.CHAVE_ACESSO, NF.SITUACAO, NF.CODIGO_EMPRESA,\n"
    "       NF.TIPO_DOCUMENTO, NF.FORMA_EMISSAO, NF.PESO_BRUTO, E.RAZAO_SOCIAL RAZAO,\n"
    "       SUM(CASE WHEN NF.SITUACAO IN ('R', 'P') THEN 1 ELSE 0 END) OVER () QTD_ERROS,\n"
    "       SUM(CASE WHEN NF.SITUACAO = 'A' THEN 1 ELSE 0 END) OVER () QTD_AUTORIZADOS,\n"
    "       COUNT(*) OVER () QTD_TOTAL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_FIS.MODELO_DOCUMENTO_EFD M, KORVA_VEN.ENTIDADE D,\n"
    "       KORVA_FIS.EMPRESA E\n"
    " WHERE M.ID_MODELO_DOCUMENTO_EFD (+) = NF.ID_MODELO_DOCUMENTO_EFD\n"
    "   AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST\n"
    "   AND E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA\n"
    "   AND NF.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND ((NF.FORMA_EMISSAO = 4 AND NF.SITUACAO IN ('P', 'R'))\n"
    "        OR NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 2))\n"
    " ORDER BY NF.NUMERO_DOCUMENTO";

// The items whose NF-e data the host's generation rebuilds, by the
// invoice's origin; each select names the items of the invoice's note
// (v_sequencial_nota) as ID_ITEM.
struct ItensOrigem {
  // Pasted as it stands between the parentheses of `v_origem in (...)`, so each code carries its
  // own quotes.
  const char* origens;  // the IN list of origins
  // Goes inside `for r in (...) loop`, so it must not end in a semicolon, and the loop body reads
  // the alias as r.id_item.
  const char* itens;
};

// 'FE' stands in two entries on purpose of the data it covers: such an invoice gets the loop over
// item_especie_nota and then the one over item_descricao_nota. An origin found in no entry gets
// the gerar_nfe call alone.
const ItensOrigem kItensOrigem[] = {
    {.origens = "'F'",
     .itens = "select i.id_item_saida_produto id_item from korva_ven.item_saida_produto i"
              " where i.sequencial_nota_saida = v_sequencial_nota order by 1"},
    {.origens = "'A'",
     .itens = "select i.id_item_nota_servico id_item from korva_mat.item_nota_servico i"
              " where i.sequencial_nota_saida = v_sequencial_nota order by 1"},
    {.origens = "'ES'",
     .itens = "select i.id_item_entrada id_item from korva_mat.item_entrada i"
              " where i.sequencial_nota_entrada = v_sequencial_nota order by 1"},
    {.origens = "'FEA', 'FE'",
     .itens = "select i.id_item_especie_nota id_item from korva_pec.item_especie_nota i"
              " where i.sequencial_nota_entrada = v_sequencial_nota order by 1"},
    {.origens = "'FEM', 'FE'",
     .itens = "select i.id_item_descricao_nota id_item from korva_pec.item_descricao_nota i"
              " where i.sequencial_nota_entrada = v_sequencial_nota order by 1"},
    {.origens = "'DS'",
     .itens = "select i.id_devolucao_cliente_item id_item"
              " from korva_ven.devolucao_cliente_item i, korva_ven.devolucao_cliente_nota n,"
              " korva_ven.devolucao_cliente d"
              " where d.id_devolucao_cliente = n.id_devolucao_cliente"
              " and i.id_devolucao_cliente = d.id_devolucao_cliente"
              " and n.sequencial_nota_entrada = v_sequencial_nota order by 1"},
    {.origens = "'DE'",
     .itens = "select i.id_item_nota_devolucao id_item"
              " from korva_pec.item_nota_devolucao i, korva_mat.entrada_nota_devolucao e,"
              " korva_mat.nota_devolucao n"
              " where e.id_nota_devolucao = n.id_nota_devolucao"
              " and i.id_entrada_nota_devolucao = e.id_entrada_nota_devolucao"
              " and n.sequencial_nota_saida = v_sequencial_nota order by 1"},
};

// Single way to the manager form for this window. The dereference relies on PassoIndisponivel not
// returning when F_eDoc is null.
TF_eDoc& Gerenciador() {
  if (!F_eDoc) TF_eDoc::PassoIndisponivel("F_eDoc");
  return *F_eDoc;
}

}  // namespace

// Joins a fixed head, one guarded loop per entry of kItensOrigem and a fixed tail into one
// anonymous PL/SQL block. gerar_nfe runs before the item loops, and the commit comes after the
// last of them, so an error in any item skips the commit, goes through the exception branch and is
// raised again.
std::string TF_eDocContingenciaEPEC::SqlRegeracao() {
  std::string sql =
      "declare\r\n"
      "  v_sequencial_nota korva_nfe.nota_fiscal.sequencial_nota%type;\r\n"
      "  v_origem korva_nfe.nota_fiscal.origem%type;\r\n"
      "begin\r\n"
      "  korva.pkg_rpl.enable_replication_mode;\r\n"
      "  select sequencial_nota, origem\r\n"
      "    into v_sequencial_nota, v_origem\r\n"
      "    from korva_nfe.nota_fiscal\r\n"
      "   where id_nota_fiscal = :p_id_nota_fiscal;\r\n"
      "  korva_nfe.pkg_nota_fiscal.gerar_nfe(v_sequencial_nota, v_origem, 1);\r\n";
  // The entry 'F' becomes `if v_origem in ('F') then for r in (select ...) loop ... end loop; end
  // if;`. The ifs are separate, not an elsif chain, because an origin may match more than one
  // entry.
  for (const ItensOrigem& o : kItensOrigem)
    sql += std::string("  if v_origem in (") + o.origens + ") then\r\n" + "    for r in (" + o.itens +
           ") loop\r\n"
           "      korva_nfe.pkg_item_nota.gerar_item_nfe(r.id_item, v_origem, 1);\r\n"
           "    end loop;\r\n"
           "  end if;\r\n";
  // The mode is left on success too: the session goes on with the user's
  // other work.
  sql +=
      "  commit;\r\n"
      "  korva.pkg_rpl.disable_replication_mode;\r\n"
      "exception\r\n"
      "  when others then\r\n"
      "    korva.pkg_rpl.disable_replication_mode;\r\n"
      "    raise;\r\n"
      "end;";
  return sql;
}

// The id travels as a bound parameter. An id with no invoice makes the block's `select into` raise
// no_data_found, which leaves the replication mode and then comes out of ExecSQL. ExecSQL is used
// because the block returns no rows.
void TF_eDocContingenciaEPEC::regerarNFe(double id_nota_fiscal) {
  db::TQuery q;
  consulta::Prepara(q, "Q_RegeraNFe", SqlRegeracao());
  q.ParamByName("p_id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  q.ExecSQL();
}

// --- definition ----------------------------------------------------------------------------

TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(ui::TComponent* owner) : TF_DetailGrid5(owner), DS_Nota(&Q_Nota) {
  Name = "F_eDocContingenciaEPEC";
  SetCaption("Documentos em Contingência EPEC não Autorizados");
  B_Novo->SetVisible(false);
  B_Sair->SetVisible(false);
  // The base's save button is reused for the transmit run. Its action is the overridden
  // B_GravaClick, which is why it is not among the handlers assigned at the end of this
  // constructor.
  B_Grava->SetCaption("&Transmitir");
  B_Grava->Hint = "Transmitir NFe";
  b_Resolver = NewToolButton(*this, *ToolBar1, "b_Resolver", "&Resolver", "Resolver NFe");
  b_localiza = NewToolButton(*this, *ToolBar1, "b_localiza", "&Localiza", "Localizar NFe");
  SpeedButton2 = NewToolButton(*this, *ToolBar1, "SpeedButton2", "&Sair", "Fechar a janela");
  // The toolbar's translations would give the base's captions back.
  siLang_F_DetailGrid5->Add("B_Grava", "Caption", "&Transmitir", "", "");

  consulta::Prepara(Q_Nota, "Q_Nota", kSqlNota);
  // SEL is ticked in memory only.
  Q_Nota.CachedUpdates = true;
  DS_Nota.Name = "DS_Nota";

  pnlSelecao = ui::Place<ui::TPanel>(*this, this, "pnlSelecao");
  auto botao = [this](const char* nome, const char* legenda) {
    auto* b = ui::Place<ui::TSpeedButton>(*this, pnlSelecao, nome);
    b->SetCaption(legenda);
    return b;
  };
  b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
  b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
  b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
  btnExportaRomaneioExcel = botao("btnExportaRomaneioExcel", "Exportar para Excel");
  btnExportaRomaneioExcel->SetVisible(false);

  pnlTotais = ui::Place<ui::TPanel>(*this, this, "pnlTotais");
  auto rotulo = [this](const char* nome, const char* legenda) {
    auto* l = ui::Place<ui::TLabel>(*this, pnlTotais, nome);
    l->SetCaption(legenda);
    return l;
  };
  lblTransm = rotulo("lblTransm", "Documentos Enviados:");
  lblTransmQTD = rotulo("lblTransmQTD", "");
  lblAutorizados = rotulo("lblAutorizados", "Autorizados:");
  lblAutorizadosQTD = rotulo("lblAutorizadosQTD", "");
  lblErros = rotulo("lblErros", "Com Erro:");
  lblErrosQTD = rotulo("lblErrosQTD", "");

  cxGrid1 = ui::Place<ui::TcxGrid>(*this, this, "cxGrid1");
  cxGrid1->Align = ui::TAlign::alClient;
  // The view gets no parent control; it is shown through cxGrid1 once it becomes the ActiveView.
  cxGrid1DBTableView1 = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->SetDataSource(&DS_Nota);
  cxGrid1->ActiveView = cxGrid1DBTableView1;
  struct Coluna {
    const char* nome;
    const char* campo;
    const char* legenda;
  };
  // SEL must stay the first entry, because column 0 is turned into the check box after the loop.
  // The ID_NOTA_FISCAL column may move but not go: marcar looks it up by field name to tie grid
  // rows to records.
  for (const Coluna& c : {Coluna{.nome = "cxGrid1Sel", .campo = "SEL", .legenda = ""},
                          Coluna{.nome = "cxGrid1Modelo", .campo = "MODELO", .legenda = "Mod."},
                          Coluna{.nome = "cxGrid1Especie", .campo = "ESPECIE", .legenda = "Esp."},
                          Coluna{.nome = "cxGrid1Serie", .campo = "SERIE", .legenda = "Serie "},
                          Coluna{.nome = "cxGrid1Documento", .campo = "NUMERO_DOCUMENTO", .legenda = "Documento"},
                          Coluna{.nome = "cxGrid1Chave", .campo = "ID_NOTA_FISCAL", .legenda = "Chave"},
                          Coluna{.nome = "cxGrid1Modo", .campo = "MODO", .legenda = "Modo "},
                          Coluna{.nome = "cxGrid1Situacao", .campo = "SITUACAO_NOTA", .legenda = "Situação"},
                          Coluna{.nome = "cxGrid1Destinatario", .campo = "CODIGO_ENTIDADE_DEST",
                                 .legenda = "Destinatário"},
                          Coluna{.nome = "cxGrid1RazaoSocial", .campo = "NOME_DEST", .legenda = "Razão Social"},
                          Coluna{.nome = "cxGrid1Emissao", .campo = "DATA_EMISSAO", .legenda = "Emissão"},
                          Coluna{.nome = "cxGrid1SaidaEntrada", .campo = "DATA_SAIDA_ENTRADA",
                                 .legenda = "Saída/Entrada"},
                          Coluna{.nome = "cxGrid1ValorTotal", .campo = "VALOR_TOTAL", .legenda = "Valor Total"},
                          Coluna{.nome = "cxGrid1Categoria", .campo = "CATEGORIA", .legenda = "Categoria "},
                          Coluna{.nome = "cxGrid1Criacao", .campo = "CRIACAO", .legenda = "Usuário Criação"},
                          Coluna{.nome = "cxGrid1ChaveAcesso", .campo = "CHAVE_ACESSO", .legenda = "Chave de Acesso"}})
    cxGrid1DBTableView1->CreateColumn(c.nome, c.campo, c.legenda);
  cxGrid1DBTableView1->Columns(0)->IsCheck = true;

  GroupBoxProgresso = ui::Place<ui::TGroupBox>(*this, this, "GroupBoxProgresso");
  GroupBoxProgresso->SetCaption("Progresso");
  GroupBoxProgresso->Align = ui::TAlign::alBottom;
  RichProgresso = ui::Place<ui::TRichEdit>(*this, GroupBoxProgresso, "RichProgresso");
  RichProgresso->Align = ui::TAlign::alClient;

  // Assigned once the counter labels exist, since both query events write to them. The query
  // itself is first opened later, by FormShow.
  Q_Nota.AfterOpen = [this](db::TDataSet& d) { Q_NotaAfterOpen(d); };
  Q_Nota.AfterScroll = [this](db::TDataSet& d) { Q_NotaAfterScroll(d); };
  b_Resolver->OnClick = [this](ui::TObject* s) { b_ResolverClick(s); };
  b_localiza->OnClick = [this](ui::TObject* s) { b_localizaClick(s); };
  SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };
  b_SelecionarTodos->OnClick = [this](ui::TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](ui::TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](ui::TObject* s) { b_InverterSelecaoClick(s); };
  btnExportaRomaneioExcel->OnClick = [this](ui::TObject* s) { btnExportaRomaneioExcelClick(s); };
}

// The query's handlers capture this form, so they are cut before the query is torn down and can
// fire no more. DS_Nota is a member and is destroyed before the base class part, so the view is
// detached from it while both still exist.
TF_eDocContingenciaEPEC::~TF_eDocContingenciaEPEC() {
  Q_Nota.AfterOpen = nullptr;
  Q_Nota.AfterScroll = nullptr;
  cxGrid1DBTableView1->SetDataSource(nullptr);
}

// --- show, list, counters --------------------------------------------------------------------

void TF_eDocContingenciaEPEC::FormCreate(ui::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  vEnviandoSefaz = false;
  qtdEnvio = 0;
  // Starts empty so that the second branch of kSqlNota brings in nothing from an earlier window.
  // Later runs only add to this list; an id added twice does no harm, because the query reads the
  // list with IN.
  LimpaClausulaIn(2);
}

void TF_eDocContingenciaEPEC::FormShow(ui::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  abrirNotas();
}

void TF_eDocContingenciaEPEC::b_localizaClick(ui::TObject*) { abrirNotas(); }

// A reload computes SEL afresh from the situation, so ticks set by hand are lost: invoices in P, D
// or R come back ticked, while one in A, listed through key list 2, comes back unticked.
void TF_eDocContingenciaEPEC::abrirNotas() {
  Q_Nota.Close();
  // Read at each opening, so a change of the manager's current company takes effect at the next
  // reload.
  Q_Nota.ParamByName("CODIGO_EMPRESA").SetValue(Gerenciador().EmpresaDocumentoCorrente());
  Q_Nota.Open();
}

// The QTD_ columns are sums over the whole result (OVER ()), repeated on each row, so reading the
// current row is enough. Rows in R, P and A give QTD_ERROS 2, QTD_AUTORIZADOS 1 and QTD_TOTAL 3 on
// all three. A closed or empty query gives 0.
int64_t TF_eDocContingenciaEPEC::Total(const char* campo) const {
  if (!Q_Nota.Active() || Q_Nota.IsEmpty()) return 0;
  const db::TField& f = Q_Nota.FieldByName(campo);
  return f.IsNull() ? 0 : f.AsInteger();
}

void TF_eDocContingenciaEPEC::Q_NotaAfterOpen(db::TDataSet&) {
  // A reload does not reset qtdEnvio, so the count of the last run stays on show against the new
  // total.
  lblTransmQTD->SetCaption(std::to_string(qtdEnvio) + " / " + std::to_string(Total("QTD_TOTAL")));
  lblAutorizadosQTD->SetCaption(std::to_string(Total("QTD_AUTORIZADOS")));
  lblErrosQTD->SetCaption(std::to_string(Total("QTD_ERROS")));
}

void TF_eDocContingenciaEPEC::Q_NotaAfterScroll(db::TDataSet&) {
  const int64_t total = Total("QTD_TOTAL");
  // Each cursor move during a run counts as one document. The cap is needed because moves such as
  // First and the filter change can scroll too: with a total of 3 the count stops at 3. Outside a
  // run, browsing the grid only refreshes the caption.
  if (vEnviandoSefaz && qtdEnvio < total) ++qtdEnvio;
  lblTransmQTD->SetCaption(std::to_string(qtdEnvio) + " / " + std::to_string(total));
}

// --- selection ------------------------------------------------------------------------------------

void TF_eDocContingenciaEPEC::marcar(int valor) {
  if (!Q_Nota.Active()) abrirNotas();
  Q_Nota.First();
  // Opens the groups first, so that the rows inside collapsed ones are among those counted below.
  cxGrid1DBTableView1->Expand(true);
  ui::TcxGridColumn* chave = cxGrid1DBTableView1->GetColumnByFieldName("ID_NOTA_FISCAL");
  const int linhas = cxGrid1DBTableView1->ViewRowCount();
  for (int i = 0; i < linhas; ++i) {
    // The displayed invoice key ties a grid row to its record. Locate also moves Q_Nota to that
    // record, which the edit below needs; a row whose text matches no invoice is passed over.
    if (!Q_Nota.Locate("ID_NOTA_FISCAL", core::Variant(cxGrid1DBTableView1->DisplayText(i, *chave)))) continue;
    int v = valor;
    // Inverting depends on the located record's own tick, so it is worked out per row: 1 becomes 0
    // and anything else becomes 1.
    if (valor == 2) v = Q_Nota.FieldByName("SEL").AsInteger() == 1 ? 0 : 1;
    Q_Nota.Edit();
    Q_Nota.FieldByName("SEL").SetAsInteger(v);
    Q_Nota.Post();
  }
}

void TF_eDocContingenciaEPEC::b_SelecionarTodosClick(ui::TObject*) { marcar(1); }
void TF_eDocContingenciaEPEC::b_DesmarcarTodosClick(ui::TObject*) { marcar(0); }
void TF_eDocContingenciaEPEC::b_InverterSelecaoClick(ui::TObject*) { marcar(2); }

void TF_eDocContingenciaEPEC::btnExportaRomaneioExcelClick(ui::TObject*) {
  if (!Q_Nota.Active() || Q_Nota.IsEmpty()) return;
  ExportaGridExcel(*cxGrid1DBTableView1);
}

void TF_eDocContingenciaEPEC::B_SairClick(ui::TObject* Sender) { TF_DetailGrid5::B_SairClick(Sender); }

void TF_eDocContingenciaEPEC::SpeedButton2Click(ui::TObject* Sender) {
  B_SairClick(Sender);
  Close();
}

// --- the run ----------------------------------------------------------------------------------

void TF_eDocContingenciaEPEC::B_GravaClick(ui::TObject*) { executar(false); }
void TF_eDocContingenciaEPEC::b_ResolverClick(ui::TObject*) { executar(true); }

void TF_eDocContingenciaEPEC::exibirLog(const std::string& texto, ui::TColor cor) {
  RichProgresso->SelColor = cor;
  // Black is the plain style; any other colour is also written in bold.
  RichProgresso->SelBold = cor != ui::clBlack;
  RichProgresso->AddLine(texto, RichProgresso->SelColor, RichProgresso->SelBold);
  if (RichProgresso->CanFocus()) RichProgresso->SetFocus();
  // Lets the window repaint between long steps. It handles pending clicks as well, so executar
  // switches the run buttons off before its first log line; otherwise a second click could start a
  // run inside this one.
  ui::Application()->ProcessMessages();
}

void TF_eDocContingenciaEPEC::habilitarEdicao(bool habilitar) {
  B_Grava->SetEnabled(habilitar);
  b_Resolver->SetEnabled(habilitar);
  // The columns are locked with the buttons because executar both collects and filters by SEL; a
  // tick edited by hand midway would change the set being resolved.
  for (int i = 0; i < cxGrid1DBTableView1->ColumnCount(); ++i) cxGrid1DBTableView1->Columns(i)->Editing = habilitar;
}

void TF_eDocContingenciaEPEC::executar(bool regenerar) {
  // Fetched before anything is switched off, so a missing manager form leaves the window as it
  // was.
  TF_eDoc& gerenciador = Gerenciador();
  habilitarEdicao(false);
  vEnviandoSefaz = true;
  // Runs on each way out, an exception included. Without it a failed rebuild or resolve would
  // leave the buttons disabled, the scroll counter running and only the ticked rows visible.
  core::ScopeGuard fim([this] {
    habilitarEdicao(true);
    vEnviandoSefaz = false;
    Q_Nota.SetFiltered(false);
    if (RichProgresso->CanFocus()) RichProgresso->SetFocus();
  });
  if (!Q_Nota.Active()) abrirNotas();
  Q_Nota.First();
  // Key list 1 belongs to this run alone and starts empty. List 2 is deliberately not cleared
  // here, since it gathers the invoices of all runs of this window.
  LimpaClausulaIn(1);
  LimpaClausulaIn(10);
  for (Q_Nota.First(); !Q_Nota.Eof(); Q_Nota.Next()) {
    if (Q_Nota.FieldByName("SEL").AsInteger() != 1) continue;
    const core::Variant id = Q_Nota.FieldByName("ID_NOTA_FISCAL").Value();
    // An error here ends the whole run before anything is resolved, but each rebuild has committed
    // by itself. With three ticked invoices and the second failing, the first stays rebuilt, the
    // third is untouched and none is resolved.
    if (regenerar) regerarNFe(id.AsFloat());
    InsereClausulaIn(1, id);
    InsereClausulaIn(2, id);
  }
  // Reset only now, because the collecting loop above scrolled Q_Nota with vEnviandoSefaz already
  // set and so moved the counter.
  qtdEnvio = 0;
  RichProgresso->Clear();
  exibirLog("Aguarde o processamento em vermelho", ui::clRed);
  // Closed and opened again so that the manager's selection follows key list 1 as just filled.
  gerenciador.Q_NFeSelecionada.Close();
  gerenciador.Q_NFeSelecionada.Open();
  // Only the ticked invoices are resolved: the resolve walks its whole dataset.
  Q_Nota.SetFilter("SEL = 1");
  Q_Nota.SetFiltered(true);
  Q_Nota.First();
  gerenciador.resolverDocumentos(kTipoNFe, Q_Nota);
  RichProgresso->Clear();
  // The resolve's messages are taken from the manager's own log box. They are copied in one piece,
  // in the colour and weight that box has at the end, after the waiting line has been cleared.
  RichProgresso->AddLine(gerenciador.RichProgresso->Text(), gerenciador.RichProgresso->SelColor,
                         gerenciador.RichProgresso->SelBold);
  if (RichProgresso->CanFocus()) RichProgresso->SetFocus();
  exibirLog("Processo Concluído", ui::clBlack);
}

}  // namespace nf::edoc
