// The shipped-products transfer screen: its definition, the order and item
// edits, the box lists of either database, the transfer with its label
// control, and the cancellation and undo roads.
#include "edoc/ExportacaoProdutosExpedidos.h"

#include "forms/PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Prepara;

// These two words travel through the whole screen: they are stored in link_PedidoOrigem and
// link_PedidoDestino, choose the database link in Link, select the statement in Movimentos and
// appear as the TIPO column.
const std::string kLocal = "LOCAL";
const std::string kRemoto = "REMOTO";

// "@MASTER" for a remote place, "" for the local one.
std::string Link(const std::string& lugar) { return lugar == kRemoto ? "@MASTER" : ""; }

void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// Focus is asked for only when the control can take it, because the exit handlers also run from
// code while the form may not be on screen.
void Foca(ui::TWinControl& c) {
  if (c.CanFocus()) c.SetFocus();
}

// Q_Pedido_Normal and Q_Pedido_DBLink: one row per box of the order's items.
std::string SqlCaixas(const std::string& lugar) {
  // The link is appended to every table, so the whole query runs against one database. The product
  // filter looks at the ordered product (PP), while the PRODUTO text shows the shipped one (PE),
  // with code 123 appearing as "00000123 - ...". A CODIGO_PRODUTO of 0 turns the filter off.
  // transferirCaixas reads the columns by name, so a renamed alias must be changed there too.
  const std::string l = Link(lugar);
  return "SELECT '" + lugar + "' TIPO, IPL.ID_ITEM_PEDIDO_LOTE, IPL.SEQUENCIAL_ITEM_PEDIDO, IPL.NUMERO_CAIXA,\n"
         "       IPL.SEQUENCIAL_PRODUTO,\n"
         "       SUBSTR(LPAD(PE.CODIGO_PRODUTO, 8, '0') || ' - ' || PE.DESCRICAO, 1, 250) PRODUTO,\n"
         "       IPL.PESO, IPL.DATA_PRODUCAO, IPL.QUANTIDADE,\n"
         "       IP.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO, IPL.SEQUENCIAL_PRODUTO PRODUTO_EXPEDIDO,\n"
         "       (SELECT MAX(LE.CODIGO_SIF)\n"
         "          FROM KORVA_PCP.LOTE_ENTRADA" + l + " LE\n"
         "         WHERE LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE) CODIGO_SIF\n"
         "  FROM KORVA_VEN.ITEM_PEDIDO_LOTE" + l + " IPL, KORVA_VEN.ITEM_PEDIDO" + l + " IP,\n"
         "       KORVA_VEN.PRODUTO" + l + " PP, KORVA_VEN.PRODUTO" + l + " PE\n"
         " WHERE IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO\n"
         "   AND PP.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
         "   AND PE.SEQUENCIAL_PRODUTO = IPL.SEQUENCIAL_PRODUTO\n"
         "   AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         "   AND (:CODIGO_PRODUTO = 0 OR PP.CODIGO_PRODUTO = :CODIGO_PRODUTO)\n"
         " ORDER BY IPL.NUMERO_CAIXA, IPL.ID_ITEM_PEDIDO_LOTE";
}

// Q_Item_Pedido_DestinoLocal and Q_Item_Pedido_DestinoRemoto: the target
// order's item for a box's product, directly, through a composition or
// through a composition of a composition (the direct one first).
std::string SqlItemDestino(const std::string& lugar) {
  // A SEQUENCIAL_ITEM_PEDIDO of 0 accepts any item of the order. In COMPOSICAO, SEQUENCIAL_PRODUTO
  // is the composed product and SEQUENCIAL_PRODUTO_ITEM its component: if product 5 is part of 8
  // and 8 is part of 9, a box of 5 fits an item of 5, 8 or 9. The caller takes the first row, so
  // the ORDER BY decides the item: an exact product wins, and then the lowest item number.
  const std::string l = Link(lugar);
  return "SELECT I.SEQUENCIAL_ITEM_PEDIDO\n"
         "  FROM KORVA_VEN.ITEM_PEDIDO" + l + " I\n"
         " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         "   AND (:SEQUENCIAL_ITEM_PEDIDO = 0 OR I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)\n"
         "   AND (I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
         "        OR I.SEQUENCIAL_PRODUTO IN (SELECT C.SEQUENCIAL_PRODUTO\n"
         "                                      FROM KORVA_VEN.COMPOSICAO" + l + " C\n"
         "                                     WHERE C.SEQUENCIAL_PRODUTO_ITEM = :SEQUENCIAL_PRODUTO)\n"
         "        OR I.SEQUENCIAL_PRODUTO IN (SELECT C1.SEQUENCIAL_PRODUTO\n"
         "                                      FROM KORVA_VEN.COMPOSICAO" + l + " C1, KORVA_VEN.COMPOSICAO" + l + " C2\n"
         "                                     WHERE C1.SEQUENCIAL_PRODUTO_ITEM = C2.SEQUENCIAL_PRODUTO\n"
         "                                       AND C2.SEQUENCIAL_PRODUTO_ITEM = :SEQUENCIAL_PRODUTO))\n"
         " ORDER BY CASE WHEN I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO THEN 0 ELSE 1 END,\n"
         "          I.SEQUENCIAL_ITEM_PEDIDO";
}

std::string SqlVerificaComposto(const std::string& lugar) {
  // One row per item in item order; primeiroItemComposto reads just the first row, so the ORDER BY
  // is part of the result. Both flags pass through NVL, which lets the caller compare them with 1
  // without a Null test.
  const std::string l = Link(lugar);
  return "SELECT I.SEQUENCIAL_PRODUTO, NVL(P.ROMANEIO_COMPOSICAO, 0) ROMANEIO_COMPOSICAO,\n"
         "       NVL(KORVA_MAT.COMPOSICAO_VIRTUAL" + l + "(P.CODIGO_MATERIAL), 0) COMPOSICAO_VIRTUAL\n"
         "  FROM KORVA_VEN.ITEM_PEDIDO" + l + " I, KORVA_VEN.PRODUTO" + l + " P\n"
         " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "   AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
}

std::string SqlVerificaSimilar(const std::string& lugar) {
  // An item counts as similar when its product stands on either side of GRUPO_PRODUTO, as the
  // product itself or as the one substituted. The caller only asks whether there is a row.
  const std::string l = Link(lugar);
  return "SELECT I.SEQUENCIAL_ITEM_PEDIDO\n"
         "  FROM KORVA_VEN.ITEM_PEDIDO" + l + " I\n"
         " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         "   AND EXISTS (SELECT 1 FROM KORVA_VEN.GRUPO_PRODUTO" + l + " G\n"
         "                WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "                   OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO)";
}

// The order's client and company (the local query is tagged for the DBA).
std::string SqlPedido(const std::string& lugar, const std::string& condicao) {
  // `condicao` is pasted as it stands after the last condition, so it must be fixed text that
  // starts with a line break and AND, or be empty. No typed value may go through it.
  const std::string l = Link(lugar);
  return std::string(lugar == kLocal ? "/*PRG #6174*/\n" : "") +
         "SELECT C.RAZAO_SOCIAL, P.CODIGO_EMPRESA\n"
         "  FROM KORVA_VEN.PEDIDO" + l + " P, KORVA_FIN.CLIENTE" + l + " C\n"
         " WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
         "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO" + condicao;
}

// The order's item of a product code (0: any), for the item edits. The local
// lookup of a destination joins the items outer, so that a local destination
// order finds the product even without a matching item.
std::string SqlItem(const std::string& lugar, bool destinoLocal) {
  // `destinoLocal` is meant for the local place only: its text carries no database link.
  const std::string l = Link(lugar);
  // For an order with no items the outer join leaves one row whose item is Null. NVL then compares
  // each product with itself, so the join holds for any product and the code filter picks the one
  // asked for. The Null item number becomes 0 in localizarItem. Once the order has items, the join
  // works like the plain one below.
  if (destinoLocal)
    return "SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO\n"
           "  FROM KORVA_VEN.PRODUTO PR, KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PEDIDO P\n"
           " WHERE I.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO\n"
           "   AND PR.SEQUENCIAL_PRODUTO = NVL(I.SEQUENCIAL_PRODUTO, PR.SEQUENCIAL_PRODUTO)\n"
           "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
           "   AND (:CODIGO_PRODUTO = 0 OR PR.CODIGO_PRODUTO = :CODIGO_PRODUTO)\n"
           " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
  // Plain joins here: an order without the product gives no row, and localizarItem goes on to the
  // next place.
  return "SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO\n"
         "  FROM KORVA_VEN.PRODUTO" + l + " PR, KORVA_VEN.ITEM_PEDIDO" + l + " I, KORVA_VEN.PEDIDO" + l + " P\n"
         " WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
         "   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         "   AND (:CODIGO_PRODUTO = 0 OR PR.CODIGO_PRODUTO = :CODIGO_PRODUTO)\n"
         " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
}

// The columns a box keeps when it is copied to the other database.
const char* const kColunasCopia =
    "ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, DATA_MOVIMENTACAO,\n"
    "       PESO_EMBALAGEM, DISTRIBUIDO, ID_LOTE_VALIDADE, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO";

// `para` and `de` are link suffixes, "@MASTER" or "". The box is inserted at the target with a
// number from the target's own sequence and then deleted at the source, so its ID_ITEM_PEDIDO_LOTE
// changes while its NUMERO_CAIXA stays. Replication mode is on at both ends during the two
// statements, and the exception branch turns it off again before passing the error on, so that a
// failure does not leave it enabled.
std::string BlocoCopia(const std::string& para, const std::string& de) {
  const std::string sequencia = "KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL" + para;
  return std::string("BEGIN\n") +
         "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
         "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n"
         "  INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE" + para + "\n"
         "    (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, " + kColunasCopia + ",\n"
         "     LIBERADO, USUARIO_CRIACAO)\n"
         "  SELECT " + sequencia + ", :SEQ_ITEM_PEDIDO_DESTINO, " + kColunasCopia + ",\n"
         "         1, USER\n"
         "    FROM KORVA_VEN.ITEM_PEDIDO_LOTE" + de + "\n"
         "   WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE;\n"
         "  DELETE KORVA_VEN.ITEM_PEDIDO_LOTE" + de + "\n"
         "   WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE;\n"
         "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
         "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
         "EXCEPTION\n"
         "  WHEN OTHERS THEN\n"
         "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
         "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
         "    RAISE;\n"
         "END;";
}

// The move statements by (source place, target place).
struct Movimento {
  // The places are held by reference, so entries must be bound to kLocal and kRemoto, which live
  // as long as the program, and not to temporaries.
  const std::string& origem;
  const std::string& destino;
  std::string sql;
};

const std::vector<Movimento>& Movimentos() {
  // All four pairs take the same two parameters, the box and its target item, so the transfer can
  // run any of them alike. Within one database the box keeps its row and only changes item;
  // between databases it is copied and deleted. The table is built on the first call, when the
  // constants it uses are already initialised.
  static const std::vector<Movimento> tabela = {
      {.origem = kLocal,
       .destino = kLocal,
       .sql = "BEGIN\n"
              "  UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE\n"
              "     SET SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_DESTINO\n"
              "   WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE;\n"
              "  KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO(:ID_ITEM_PEDIDO_LOTE);\n"
              "END;"},
      {.origem = kLocal, .destino = kRemoto, .sql = BlocoCopia("@MASTER", "")},
      {.origem = kRemoto, .destino = kLocal, .sql = BlocoCopia("", "@MASTER")},
      {.origem = kRemoto,
       .destino = kRemoto,
       .sql = "BEGIN\n"
              "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n"
              "  UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER\n"
              "     SET SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_DESTINO\n"
              "   WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE;\n"
              "  KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO@MASTER(:ID_ITEM_PEDIDO_LOTE);\n"
              "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
              "EXCEPTION\n"
              "  WHEN OTHERS THEN\n"
              "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
              "    RAISE;\n"
              "END;"},
  };
  // The entries for moves inside one database also call ATUALIZA_CONSIST_ITEM_RECEPCAO for the
  // moved box; the copy blocks do not.
  return tabela;
}

const char* const kMensagemFaltaProdutos =
    "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.";

}  // namespace

// --- definition ------------------------------------------------------------------------------

TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(ui::TComponent* owner)
    : TF_Single_Form(owner), DS_Origem(&Q_Origem), DS_Destino(&Q_Destino) {
  Name = "F_ExportacaoProdutosExpedidos";
  SetCaption("Exportação de Produtos Expedidos");
  WindowState = ui::TWindowState::wsMaximized;
  // The two lists and the three lookups below get their SQL at the time of use, since the text
  // depends on where the order lives. Q_Controle, Query2 and Query3 work on local tables and keep
  // the fixed text set here.
  Prepara(Q_Origem, "Q_Origem");
  Prepara(Q_Destino, "Q_Destino");
  Prepara(Q_Item_Pedido_Destino, "Q_Item_Pedido_Destino");
  Prepara(Q_Verifica_Composto, "Q_Verifica_Composto");
  Prepara(Q_Verifica_Similar, "Q_Verifica_Similar");
  Prepara(Q_Controle, "Q_Controle");
  // One row per box and transfer. desfazerControleEtiqueta reads the newest row by
  // ID_CONTROLE_ETIQUETA, so the key must keep coming from the sequence.
  Q_Controle.SQL.SetText(
      "INSERT INTO KORVA_VEN.CONTROLE_ETIQUETA\n"
      "  (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO,\n"
      "   DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA)\n"
      "VALUES\n"
      "  (KORVA_VEN.SQ_CONTROLE_ETIQUETA.NEXTVAL, :NUMERO_CAIXA, :SEQUENCIAL_PEDIDO_ORIGEM,\n"
      "   :SEQUENCIAL_PEDIDO_DESTINO, :DATA_TRANSFERENCIA, USER)");
  Prepara(Query2, "Query2");
  // Tells whether the category of the source order keeps reception consistency. An order without a
  // category yields no row, which the transfer reads as no.
  Query2.SQL.SetText(
      "SELECT NVL(C.GERA_CONSISTENCIA_ENTRADA, 0) GERA_CONSISTENCIA_ENTRADA\n"
      "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.CATEGORIA_PEDIDO C\n"
      " WHERE C.ID_CATEGORIA_PEDIDO = P.ID_CATEGORIA_PEDIDO\n"
      "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  // Run once for each moved box when Query2 answered 1.
  Prepara(Query3, "Query3");
  Query3.SQL.SetText(
      "DELETE FROM KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO\n"
      " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      "   AND NUMERO_CAIXA = :NUMERO_CAIXA");
  DS_Origem.Name = "DS_Origem";
  DS_Destino.Name = "DS_Destino";

  // The helpers below place a control on a parent under a fixed name and return it. They are
  // called in parent-first order, because a panel must exist before its children are placed on it.
  auto painel = [this](const char* nome, const char* legenda) {
    auto* p = ui::Place<ui::TPanel>(*this, this, nome);
    p->SetCaption(legenda);
    return p;
  };
  // Order and product numbers are whole, so decimals and the thousands separator are switched off.
  auto numero = [this](ui::TWinControl* pai, const char* nome) {
    auto* e = ui::Place<ui::TNumEdit>(*this, pai, nome);
    e->SetDecimals(0);
    e->ShowSeparator = false;
    return e;
  };
  auto botao = [this](ui::TWinControl* pai, const char* nome, const char* legenda, const char* dica) {
    auto* b = ui::Place<ui::TSpeedButton>(*this, pai, nome);
    b->SetCaption(legenda);
    b->Hint = dica;
    return b;
  };
  auto rotulo = [this](ui::TWinControl* pai, const char* nome, const char* legenda) {
    auto* l = ui::Place<ui::TLabel>(*this, pai, nome);
    l->SetCaption(legenda);
    return l;
  };
  // `g` and `v` are output references to the form's own pointers. The view is created without a
  // parent and is tied to the grid through ActiveView. MultiSelect is needed by the transfer,
  // which works on the selected records of the view.
  auto grade = [this](ui::TWinControl* pai, db::TDataSource& fonte, const char* nome, const char* visao,
                      ui::TcxGrid*& g, ui::TcxGridDBTableView*& v) {
    g = ui::Place<ui::TcxGrid>(*this, pai, nome);
    v = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, visao);
    v->SetDataSource(&fonte);
    v->MultiSelect = true;
    g->ActiveView = v;
    // Column names are the view's name plus the field, so the two grids can share the field list
    // without two columns of the same name.
    const std::string prefixo = visao;
    v->CreateColumn(prefixo + "NUMERO_CAIXA", "NUMERO_CAIXA", "Número Caixa");
    v->CreateColumn(prefixo + "PRODUTO", "PRODUTO", "Produto");
    v->CreateColumn(prefixo + "DATA_PRODUCAO", "DATA_PRODUCAO", "Data Produção");
    v->CreateColumn(prefixo + "PESO", "PESO", "Peso");
    v->CreateColumn(prefixo + "QUANTIDADE", "QUANTIDADE", "Qtde");
    v->CreateColumn(prefixo + "CODIGO_SIF", "CODIGO_SIF", "SIF");
    v->CreateColumn(prefixo + "ID_ITEM_PEDIDO_LOTE", "ID_ITEM_PEDIDO_LOTE", "Seq Item Lote");
  };

  pnlOrigem = painel("pnlOrigem", "Origem");
  nedtPedOrigem = numero(pnlOrigem, "nedtPedOrigem");
  btnPsqPedOrigem = botao(pnlOrigem, "btnPsqPedOrigem", "", "Pesquisar Pedido");
  lblPedidoOrigem = rotulo(pnlOrigem, "lblPedidoOrigem", "-");
  Edt_ItemOrigem = numero(pnlOrigem, "Edt_ItemOrigem");
  b_item_origem = botao(pnlOrigem, "b_item_origem", "", "Pesquisar Item");
  lb_ItemOrigem = rotulo(pnlOrigem, "lb_ItemOrigem", "<Todos>");
  grade(pnlOrigem, DS_Origem, "cxGridOrigem", "cxGridOrigemDBTableView", cxGridOrigem, cxGridOrigemDBTableView);

  // Hints and captions follow the direction: ">" moves from the origin list to the destination
  // list, "<" moves back.
  pnlBotoes = painel("pnlBotoes", "");
  btnOrigemDestino = botao(pnlBotoes, "btnOrigemDestino", ">", "Insere o registro selecionado");
  btnOrigemDestinoTodos = botao(pnlBotoes, "btnOrigemDestinoTodos", ">>", "Insere todos registros");
  btnDestinoOrigem = botao(pnlBotoes, "btnDestinoOrigem", "<", "Retorna o registro selecionado");
  btnDestinoOrigemTodos = botao(pnlBotoes, "btnDestinoOrigemTodos", "<<", "Retorna todos registros");

  pnlDestino = painel("pnlDestino", "Destino");
  nedtPedDestino = numero(pnlDestino, "nedtPedDestino");
  btnPsqPedDestino = botao(pnlDestino, "btnPsqPedDestino", "", "Pesquisar Pedido");
  lblPedidoDestino = rotulo(pnlDestino, "lblPedidoDestino", "-");
  Edt_ItemDestino = numero(pnlDestino, "Edt_ItemDestino");
  b_item_destino = botao(pnlDestino, "b_item_destino", "", "Pesquisar Item");
  Lb_ItemDestino = rotulo(pnlDestino, "Lb_ItemDestino", "<Todos>");
  grade(pnlDestino, DS_Destino, "cxGridDestino", "cxGridDestinoDBTableView", cxGridDestino,
        cxGridDestinoDBTableView);

  // Handlers are attached after all controls exist, since they reach across both panels: leaving
  // the origin item, for instance, moves the focus to the destination order.
  nedtPedOrigem->OnExit = [this](ui::TObject* s) { nedtPedOrigemExit(s); };
  nedtPedDestino->OnExit = [this](ui::TObject* s) { nedtPedDestinoExit(s); };
  Edt_ItemOrigem->OnExit = [this](ui::TObject* s) { Edt_ItemOrigemExit(s); };
  Edt_ItemDestino->OnExit = [this](ui::TObject* s) { Edt_ItemDestinoExit(s); };
  nedtPedOrigem->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { nedtPedOrigemKeyDown(s, k, sh); };
  nedtPedDestino->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
    nedtPedDestinoKeyDown(s, k, sh);
  };
  Edt_ItemOrigem->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
    Edt_ItemOrigemKeyDown(s, k, sh);
  };
  Edt_ItemDestino->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
    Edt_ItemDestinoKeyDown(s, k, sh);
  };
  btnPsqPedOrigem->OnClick = [this](ui::TObject* s) { btnPsqPedOrigemClick(s); };
  btnPsqPedDestino->OnClick = [this](ui::TObject* s) { btnPsqPedDestinoClick(s); };
  b_item_origem->OnClick = [this](ui::TObject* s) { b_item_origemClick(s); };
  b_item_destino->OnClick = [this](ui::TObject* s) { b_item_destinoClick(s); };
  btnOrigemDestino->OnClick = [this](ui::TObject* s) { btnOrigemDestinoClick(s); };
  btnOrigemDestinoTodos->OnClick = [this](ui::TObject* s) { btnOrigemDestinoTodosClick(s); };
  btnDestinoOrigem->OnClick = [this](ui::TObject* s) { btnDestinoOrigemClick(s); };
  btnDestinoOrigemTodos->OnClick = [this](ui::TObject* s) { btnDestinoOrigemTodosClick(s); };
  // These dataset events keep the four transfer buttons in line with the lists, whichever road
  // opened, closed or moved them.
  Q_Origem.AfterOpen = [this](db::TDataSet& d) { Q_OrigemAfterOpen(d); };
  Q_Destino.AfterOpen = [this](db::TDataSet& d) { Q_DestinoAfterOpen(d); };
  Q_Origem.AfterScroll = [this](db::TDataSet& d) { Q_OrigemAfterScroll(d); };
  Q_Destino.AfterScroll = [this](db::TDataSet& d) { Q_DestinoAfterScroll(d); };
  OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos() {
  // The handlers capture this form and touch its buttons, so they are detached before the queries
  // are destroyed and can no longer call into a form that is being torn down.
  for (db::TQuery* q : {&Q_Origem, &Q_Destino}) {
    q->AfterOpen = nullptr;
    q->AfterScroll = nullptr;
  }
}

void TF_ExportacaoProdutosExpedidos::FormCreate(ui::TObject* Sender) {
  TF_Single_Form::FormCreate(Sender);
  // Start values of an ordinary, user-driven transfer. The cancellation road sets its own flags
  // afterwards through SetarPedidoOrigemDestino.
  executandoDevolucao = false;
  vFinalizadaTransferencia = false;
  executandoCancelamentoNFe = false;
  vSimilarComposicao = true;
  // 0 means selected boxes, 1 a whole transfer from origin to destination, 2 a whole transfer
  // back. The control rows of transferirCaixas depend on it.
  nTodos = 0;
}

int64_t TF_ExportacaoProdutosExpedidos::Inteiro(const ui::TNumEdit& edit) {
  // Truncates toward zero, so 12.7 is read as 12.
  return static_cast<int64_t>(edit.Value());
}

// --- lookups -----------------------------------------------------------------------------------

bool TF_ExportacaoProdutosExpedidos::localizarPedido(double pedido, const std::string& condicao,
                                                     std::string& cliente, std::string& lugar) {
  // The local database is asked first and the first hit wins, so a number present in both places
  // is taken as local. The place found decides the link of every later query on that order.
  // Nothing is written to the outputs when neither has it.
  for (const std::string* l : {&kLocal, &kRemoto}) {
    db::TQuery q;
    Prepara(q, "Q_Pedido");
    q.SQL.SetText(SqlPedido(*l, condicao));
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
    q.Open();
    if (!q.IsEmpty()) {
      cliente = q.FieldByName("RAZAO_SOCIAL").AsString();
      lugar = *l;
      return true;
    }
  }
  return false;
}

bool TF_ExportacaoProdutosExpedidos::localizarItem(double pedido, double produto, bool destino,
                                                   std::string& descricao, double& item) {
  for (const std::string* l : {&kLocal, &kRemoto}) {
    db::TQuery q;
    Prepara(q, "Q_Item");
    // The outer join is used just for a destination in the local database; the remote pass uses
    // plain joins even for a destination.
    q.SQL.SetText(SqlItem(*l, destino && *l == kLocal));
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
    q.ParamByName("CODIGO_PRODUTO").SetAsFloat(produto);
    q.Open();
    if (!q.IsEmpty()) {
      descricao = q.FieldByName("DESCRICAO").AsString();
      // A Null item comes from the outer join of an order with no items. It is returned as 0,
      // which SqlItemDestino reads as any item.
      item = q.FieldByName("SEQUENCIAL_ITEM_PEDIDO").IsNull() ? 0 : q.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
      return true;
    }
  }
  return false;
}

bool TF_ExportacaoProdutosExpedidos::primeiroItemComposto(double pedido, const std::string& lugar) {
  Q_Verifica_Composto.Close();
  Q_Verifica_Composto.SQL.SetText(SqlVerificaComposto(lugar));
  Q_Verifica_Composto.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  Q_Verifica_Composto.Open();
  // The guard closes the shared query on every way out, after the answer has been read from its
  // row.
  core::ScopeGuard fecha([this] { Q_Verifica_Composto.Close(); });
  // An order without items counts as not composed.
  if (Q_Verifica_Composto.IsEmpty()) return false;
  // Only the first item, by item number, is examined, and either flag is enough.
  return Q_Verifica_Composto.FieldByName("ROMANEIO_COMPOSICAO").AsInteger() == 1 ||
         Q_Verifica_Composto.FieldByName("COMPOSICAO_VIRTUAL").AsInteger() == 1;
}

bool TF_ExportacaoProdutosExpedidos::possuiSimilar(double pedido, const std::string& lugar) {
  Q_Verifica_Similar.Close();
  Q_Verifica_Similar.SQL.SetText(SqlVerificaSimilar(lugar));
  Q_Verifica_Similar.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  Q_Verifica_Similar.Open();
  core::ScopeGuard fecha([this] { Q_Verifica_Similar.Close(); });
  // The answer is taken before the guard closes the query.
  return !Q_Verifica_Similar.IsEmpty();
}

void TF_ExportacaoProdutosExpedidos::abrirLista(db::TQuery& lista, const std::string& lugar, double pedido,
                                                double produto) {
  lista.Close();
  // The text is set again on each call because the order may have moved from the local to the
  // remote place since the last one. Opening fires AfterOpen, which sets the weight format and
  // refreshes the buttons.
  lista.SQL.SetText(SqlCaixas(lugar));
  lista.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  lista.ParamByName("CODIGO_PRODUTO").SetAsFloat(produto);
  lista.Open();
}

void TF_ExportacaoProdutosExpedidos::reabrirLista(db::TQuery& lista) {
  lista.Close();
  // Reuses the text and parameters of the last abrirLista. A list that was never filled has blank
  // SQL and is left closed, as happens to the destination list in the automatic transfer of
  // FormShow.
  if (!core::Trim(lista.SQL.Text()).empty()) lista.Open();
}

bool TF_ExportacaoProdutosExpedidos::pedidoFaturadoLocal(double pedido) {
  db::TQuery q;
  Prepara(q, "Q_PedidoFaturado");
  q.SQL.SetText("SELECT COUNT(*) QTDE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND SITUACAO = 'F'");
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  q.Open();
  // COUNT(*) returns one row even when no order matches, so the field can be read without an Eof
  // test.
  return q.FieldByName("QTDE").AsInteger() > 0;
}

// Counts the boxes of all items of the order in the local tables. The undo of composed or similar
// orders uses it as its only test.
bool TF_ExportacaoProdutosExpedidos::destinoPossuiCaixa(double pedido) {
  db::TQuery q;
  Prepara(q, "Q_CaixasDestino");
  q.SQL.SetText(
      "SELECT COUNT(*) QTDE\n"
      "  FROM KORVA_VEN.ITEM_PEDIDO_LOTE L, KORVA_VEN.ITEM_PEDIDO I\n"
      " WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO\n"
      "   AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  q.Open();
  return q.FieldByName("QTDE").AsInteger() > 0;
}

// --- order and item edits ------------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit(ui::TObject*) {
  // Runs when the user leaves the edit, after a search and from FormShow. It must succeed before
  // Edt_ItemOrigemExit, which relies on the place stored here.
  double pedido = static_cast<double>(Inteiro(*nedtPedOrigem));
  if (pedido != 0) {
    // An unchanged number skips the lookup, so simply passing through the edit does not close the
    // box list.
    if (pedido != pedidoOrigemAntigo) {
      // The list and the place belong to the previous order, so both are dropped before the new
      // one is looked up.
      Q_Origem.Close();
      link_PedidoOrigem.clear();
      std::string cliente, lugar;
      // A cancellation works on an invoiced order, hence the missing condition there; otherwise
      // situation 'F' is refused.
      if (!localizarPedido(pedido, executandoCancelamentoNFe ? "" : "\n   AND P.SITUACAO <> 'F'", cliente, lugar)) {
        lblPedidoOrigem->SetCaption("");
        Erro("Pedido Inexistente ou já Faturado!");
        Foca(*nedtPedOrigem);
        // Abort raises the silent exception, so the user sees just the message above and the code
        // below does not run.
        core::Abort();
      }
      lblPedidoOrigem->SetCaption(cliente);
      link_PedidoOrigem = lugar;
    }
  } else {
    lblPedidoOrigem->SetCaption("-");
  }
  // Reached only when the order was accepted, because a refusal leaves through Abort.
  pedidoOrigemAntigo = pedido;
}

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit(ui::TObject*) {
  // The counterpart of nedtPedOrigemExit, stricter in two ways: cancelled orders are refused as
  // well, and invoiced ones stay refused even during a cancellation.
  double pedido = static_cast<double>(Inteiro(*nedtPedDestino));
  if (pedido != 0) {
    if (pedido != pedidoDestinoAntigo) {
      Q_Destino.Close();
      link_PedidoDestino.clear();
      std::string cliente, lugar;
      if (!localizarPedido(pedido, "\n   AND P.SITUACAO NOT IN ('F', 'C')", cliente, lugar)) {
        lblPedidoDestino->SetCaption("");
        Erro("Pedido Inexistente, Cancelado ou já Faturado!");
        Foca(*nedtPedDestino);
        core::Abort();
      }
      lblPedidoDestino->SetCaption(cliente);
      link_PedidoDestino = lugar;
    }
  } else {
    lblPedidoDestino->SetCaption("-");
  }
  // Checked even when the number did not change, since the origin may have been edited in the
  // meantime.
  if (pedido == static_cast<double>(Inteiro(*nedtPedOrigem))) {
    Erro("Pedido de Origem e Destino iguais, verifique!");
    Foca(*nedtPedDestino);
    core::Abort();
  }
  pedidoDestinoAntigo = pedido;
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit(ui::TObject*) {
  double pedido = static_cast<double>(Inteiro(*nedtPedOrigem));
  // Without an order there is nothing to validate or list, so the item edit is left alone.
  if (pedido == 0) return;
  double produto = static_cast<double>(Inteiro(*Edt_ItemOrigem));
  std::string descricao;
  double item = 0;
  // Every call ends the handler, because Abort throws. The caption is emptied first so that the
  // refused product does not keep an old description.
  auto recusa = [this](const std::string& texto) {
    lb_ItemOrigem->SetCaption("");
    Erro(texto);
    Foca(*Edt_ItemOrigem);
    core::Abort();
  };
  // With product 0 the lookup accepts any item, so it fails only for an order without items.
  if (!localizarItem(pedido, produto, false, descricao, item)) recusa("Item Pedido inexistente!");
  if (produto != 0) {
    lb_ItemOrigem->SetCaption(descricao);
    // Used as the target item when boxes go back from the destination to the origin, not when they
    // leave it.
    nSeqItemPedidoOrigem = item;
  } else {
    // A box of a composed or similar product may fit more than one item, so listing everything at
    // once is refused and the user has to name a product. FormClose goes product by product for
    // the same reason.
    if (primeiroItemComposto(pedido, link_PedidoOrigem))
      recusa("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
    if (possuiSimilar(pedido, link_PedidoOrigem))
      recusa("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!");
    lb_ItemOrigem->SetCaption("<Todos>");
    // 0 lets the return transfer pick the item by product.
    nSeqItemPedidoOrigem = 0;
  }
  // Comes last, so the list is opened only for an order and item that passed all the checks.
  abrirLista(Q_Origem, link_PedidoOrigem, pedido, produto);
  // The handler also runs from the undo road, which does not show the form.
  if (Showing()) Foca(*nedtPedDestino);
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit(ui::TObject*) {
  double pedido = static_cast<double>(Inteiro(*nedtPedDestino));
  if (pedido == 0) return;
  double produto = static_cast<double>(Inteiro(*Edt_ItemDestino));
  std::string descricao;
  double item = 0;
  // `true` asks for the outer join, which lets a local order with no items accept a product.
  // Unlike the origin side, composed and similar products are not refused here.
  if (!localizarItem(pedido, produto, true, descricao, item)) {
    Lb_ItemDestino->SetCaption("");
    Erro("Item Pedido inexistente!");
    Foca(*Edt_ItemDestino);
    core::Abort();
  }
  if (produto != 0) {
    Lb_ItemDestino->SetCaption(descricao);
    // Narrows SqlItemDestino to this item in transfers from origin to destination. For an order
    // with no items it is 0 even though a product was chosen.
    nSeqItemPedidoDestino = item;
  } else {
    Lb_ItemDestino->SetCaption("<Todos>");
    nSeqItemPedidoDestino = 0;
  }
  abrirLista(Q_Destino, link_PedidoDestino, pedido, produto);
}

namespace {
// F3 in any of the four edits acts as a click on its search button.
bool EhF3(uint16_t key) { return key == ui::VK_F3; }
}  // namespace

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (EhF3(Key)) btnPsqPedOrigem->Click();
}
void TF_ExportacaoProdutosExpedidos::nedtPedDestinoKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (EhF3(Key)) btnPsqPedDestino->Click();
}
void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (EhF3(Key)) b_item_origem->Click();
}
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoKeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (EhF3(Key)) b_item_destino->Click();
}

// --- searches ------------------------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::pesquisar(ui::TNumEdit& edit, const std::string& sql,
                                               void (TF_ExportacaoProdutosExpedidos::*saida)(ui::TObject*)) {
  // Focus goes to the edit first, so that the handler of the edit being left runs before the
  // search opens.
  if (Showing()) Foca(edit);
  auto* pesquisa = dynamic_cast<TF_PesquisaGlobal2*>(&PesquisaGlobal(1));
  // PesquisaGlobal may return a form of another class, or none of this type; the cast turns that
  // into a readable error instead of a null pointer.
  if (!pesquisa) throw core::ENotAvailable("A pesquisa F_PesquisaGlobal2 não está disponível nesta versão do módulo.");
  core::Variant escolha = pesquisa->Open(sql, 1, 1, 4, pgWordSearch);
  // A cancelled search leaves the edit and its list as they were.
  if (escolha.IsNullOrEmpty()) return;
  // Setting the value from code does not mean leaving the edit, so its exit handler is called
  // directly to validate the choice and load what depends on it.
  edit.SetValue(static_cast<long double>(escolha.AsFloat()));
  (this->*saida)(&edit);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick(ui::TObject*) {
  // Carries the same condition as nedtPedOrigemExit, so that the search does not offer an invoiced
  // order the handler would refuse. It looks in the local database.
  pesquisar(*nedtPedOrigem,
            std::string("SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.NUMERO_PEDIDO \"Nr. Pedido\",\n"
                        "       P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\"\n"
                        "  FROM KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C\n"
                        " WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE") +
                (executandoCancelamentoNFe ? "" : "\n   AND P.SITUACAO <> 'F'"),
            &TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick(ui::TObject*) {
  // Excludes just the invoiced orders; a cancelled one can be picked and is then refused by
  // nedtPedDestinoExit.
  pesquisar(*nedtPedDestino,
            "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\"\n"
            "  FROM KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C\n"
            " WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
            "   AND P.SITUACAO <> 'F'",
            &TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit);
}

namespace {
// The items of an order for the item searches; the number is the edit's
// whole value, so nothing typed reaches the text.
std::string SqlPesquisaItens(int64_t pedido) {
  return "SELECT PR.CODIGO_PRODUTO \"Produto\", PR.DESCRICAO \"Descrição\"\n"
         "  FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR\n"
         " WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "   AND I.SEQUENCIAL_PEDIDO = " + std::to_string(pedido);
}
}  // namespace

void TF_ExportacaoProdutosExpedidos::b_item_origemClick(ui::TObject*) {
  // Depends on the order already typed: with order 0 the text asks for the items of order 0.
  pesquisar(*Edt_ItemOrigem, SqlPesquisaItens(Inteiro(*nedtPedOrigem)), &TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit);
}

void TF_ExportacaoProdutosExpedidos::b_item_destinoClick(ui::TObject*) {
  pesquisar(*Edt_ItemDestino, SqlPesquisaItens(Inteiro(*nedtPedDestino)),
            &TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit);
}

// --- lists and buttons ------------------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::atualizarBotoesTransferencia() {
  // A transfer needs both lists open, but only the list that gives the boxes must have rows. An
  // empty destination is a normal target and disables only the way back.
  bool origem = Q_Origem.Active() && !Q_Origem.IsEmpty() && Q_Destino.Active();
  bool destino = Q_Destino.Active() && !Q_Destino.IsEmpty() && Q_Origem.Active();
  btnOrigemDestino->SetEnabled(origem);
  btnOrigemDestinoTodos->SetEnabled(origem);
  btnDestinoOrigem->SetEnabled(destino);
  btnDestinoOrigemTodos->SetEnabled(destino);
}

void TF_ExportacaoProdutosExpedidos::Q_OrigemAfterOpen(db::TDataSet& DataSet) {
  // The format belongs to the field, so it is applied again after each open.
  DataSet.FieldByName("PESO").DisplayFormat = "##,###,##0.0";
  atualizarBotoesTransferencia();
}
void TF_ExportacaoProdutosExpedidos::Q_DestinoAfterOpen(db::TDataSet& DataSet) {
  DataSet.FieldByName("PESO").DisplayFormat = "##,###,##0.0";
  atualizarBotoesTransferencia();
}
// Scrolling also refreshes the buttons, which covers changes of the row set that come without a
// new open.
void TF_ExportacaoProdutosExpedidos::Q_OrigemAfterScroll(db::TDataSet&) { atualizarBotoesTransferencia(); }
void TF_ExportacaoProdutosExpedidos::Q_DestinoAfterScroll(db::TDataSet&) { atualizarBotoesTransferencia(); }

namespace {
bool ConfirmaTransferencia(const char* texto) {
  // Closing the box or answering No both count as a refusal; just Yes goes on.
  return ui::Application()->MessageBox(texto, ".:: Confirmação ::.", ui::MB_YESNO | ui::MB_ICONQUESTION) ==
         ui::IDYES;
}
const char* const kPerguntaSelecionadas =
    "Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?";
const char* const kPerguntaTodas =
    "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?";
}  // namespace

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick(ui::TObject*) {
  // Set before the question, as transferirCaixas reads it to decide which boxes get control rows.
  nTodos = 0;
  if (!ConfirmaTransferencia(kPerguntaSelecionadas)) return;
  // Arguments go by direction: the boxes leave the origin list, so the target item and order are
  // those of the destination side.
  transferirCaixas(*cxGridOrigemDBTableView, *cxGridDestinoDBTableView, false, link_PedidoOrigem,
                   link_PedidoDestino, nSeqItemPedidoDestino, static_cast<double>(Inteiro(*nedtPedDestino)),
                   static_cast<double>(Inteiro(*nedtPedOrigem)));
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick(ui::TObject*) {
  nTodos = 1;
  // The automatic transfer of a cancellation runs without a question, because it is called from
  // FormShow rather than by the user.
  if (!executandoCancelamentoNFe && !ConfirmaTransferencia(kPerguntaTodas)) return;
  transferirCaixas(*cxGridOrigemDBTableView, *cxGridDestinoDBTableView, true, link_PedidoOrigem,
                   link_PedidoDestino, nSeqItemPedidoDestino, static_cast<double>(Inteiro(*nedtPedDestino)),
                   static_cast<double>(Inteiro(*nedtPedOrigem)));
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick(ui::TObject*) {
  nTodos = 0;
  if (!ConfirmaTransferencia(kPerguntaSelecionadas)) return;
  // Mirrors btnOrigemDestinoClick with both sides swapped. From here on "origem" means the side
  // the boxes leave, which is the destination panel.
  transferirCaixas(*cxGridDestinoDBTableView, *cxGridOrigemDBTableView, false, link_PedidoDestino,
                   link_PedidoOrigem, nSeqItemPedidoOrigem, static_cast<double>(Inteiro(*nedtPedOrigem)),
                   static_cast<double>(Inteiro(*nedtPedDestino)));
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick(ui::TObject*) {
  // 2 makes the control rows come from the destination list, the source of this direction.
  nTodos = 2;
  if (!executandoCancelamentoNFe && !ConfirmaTransferencia(kPerguntaTodas)) return;
  transferirCaixas(*cxGridDestinoDBTableView, *cxGridOrigemDBTableView, true, link_PedidoDestino,
                   link_PedidoOrigem, nSeqItemPedidoOrigem, static_cast<double>(Inteiro(*nedtPedOrigem)),
                   static_cast<double>(Inteiro(*nedtPedDestino)));
}

// --- the transfer ----------------------------------------------------------------------------------

std::string TF_ExportacaoProdutosExpedidos::textoMovimento(const std::string& localOrigem,
                                                           const std::string& localDestino) const {
  // A linear search over four entries. An order whose exit handler has not stored a place brings
  // an empty text, which matches no entry and ends in the exception below.
  for (const Movimento& m : Movimentos())
    if (m.origem == localOrigem && m.destino == localDestino) return m.sql;
  throw core::EInternalError("Lugar de pedido desconhecido na transferência: '" + localOrigem + "' para '" +
                             localDestino + "'");
}

bool TF_ExportacaoProdutosExpedidos::desfazerControleEtiqueta(double caixa, double pedidoA, double pedidoB) {
  // Answers true when this move reverses a recorded one, in which case the old row is deleted and
  // the caller writes no new one. Only the newest row of the box counts: if box 7 went from order
  // 100 to 200 and then from 200 to 300, a move between 100 and 200 finds the pair 200 and 300 and
  // changes nothing.
  db::TQuery q;
  Prepara(q, "Q_ControleEtiqueta");
  q.SQL.SetText(
      "SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO\n"
      "  FROM KORVA_VEN.CONTROLE_ETIQUETA\n"
      " WHERE NUMERO_CAIXA = :NUMERO_CAIXA\n"
      " ORDER BY ID_CONTROLE_ETIQUETA DESC");
  q.ParamByName("NUMERO_CAIXA").SetAsFloat(caixa);
  q.Open();
  if (q.IsEmpty()) return false;
  double id = q.FieldByName("ID_CONTROLE_ETIQUETA").AsFloat();
  double origem = q.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").AsFloat();
  double destino = q.FieldByName("SEQUENCIAL_PEDIDO_DESTINO").AsFloat();
  // The pair is compared in both directions, so the order of the two arguments does not matter.
  bool liga = (origem == pedidoA && destino == pedidoB) || (origem == pedidoB && destino == pedidoA);
  if (!liga || id <= 0) return false;
  db::TQuery apaga;
  Prepara(apaga, "Q_ApagaControleEtiqueta");
  apaga.SQL.SetText("DELETE FROM KORVA_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :ID_CONTROLE_ETIQUETA");
  apaga.ParamByName("ID_CONTROLE_ETIQUETA").SetAsFloat(id);
  // Deletes by key, so older rows of the same box stay.
  apaga.ExecSQL();
  return true;
}

void TF_ExportacaoProdutosExpedidos::transferirCaixas(ui::TcxGridDBTableView& origem, ui::TcxGridDBTableView&,
                                                      bool todos, const std::string& localOrigem,
                                                      const std::string& localDestino, double itemDestino,
                                                      double pedidoDestino, double pedidoOrigem) {
  // Group 1 will hold the source items and group 2 the target items for the quantity update at the
  // end. Both are emptied first so that items of an earlier transfer are not updated again.
  LimpaClausulaIn(1);
  LimpaClausulaIn(2);
  // The dataset is derived from the grid the boxes leave, so a caller has to pass one of the two
  // views of this form.
  db::TQuery& lista = &origem == cxGridOrigemDBTableView ? Q_Origem : Q_Destino;
  if (!lista.Active() || lista.IsEmpty()) {
    // For the undo road an empty list just means there is nothing to bring back, so it ends
    // without a message.
    if (vDesfazerTransferenciaPedido) return;
    Erro("Nenhum Registro encontrado para transferir !");
    core::Abort();
  }
  auto recusa = [](const char* texto) {
    Erro(texto);
    core::Abort();
  };
  // When the origin is narrowed to one product, the destination must name one too. This holds in
  // both directions, since it looks at the edits and not at the arguments.
  if (Inteiro(*Edt_ItemOrigem) != 0 && Inteiro(*Edt_ItemDestino) == 0) recusa("Selecione o item de destino!");
  // Selecting all lets a whole transfer go through the same selection code as a partial one.
  if (todos) origem.SelectAll();
  if (origem.SelectedRowCount() == 0)
    recusa("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !");
  if (pedidoOrigem == 0) recusa("É necessário selecionar o pedido onde se encontram as etiquetas !");
  if (pedidoDestino == 0) recusa("É necessário selecionar o pedido para onde serão movidas as etiquetas !");
  // Returns and cancellations work on invoiced orders and skip this test. It stands last because
  // it is the one check that needs a query.
  if (!executandoDevolucao && !executandoCancelamentoNFe && pedidoFaturadoLocal(pedidoOrigem))
    recusa("Não é permitido exportar caixas de Pedidos já Faturados!");

  // A plain copy of one box, so the loop does not depend on the grid or the dataset while rows are
  // being moved.
  struct Caixa {
    double id, itemOrigem, numero, produtoExpedido;
    std::string produto;
  };
  // Values are read by field name, including SEQUENCIAL_ITEM_PEDIDO and PRODUTO_EXPEDIDO, which
  // have no column in the grid. Null numbers become 0.
  auto caixaDe = [](ui::IGridData& dados, int registro) {
    auto numero = [&](const char* campo) {
      core::Variant v = dados.Value(registro, campo);
      return v.IsNullOrEmpty() ? 0.0 : v.AsFloat();
    };
    return Caixa{numero("ID_ITEM_PEDIDO_LOTE"), numero("SEQUENCIAL_ITEM_PEDIDO"), numero("NUMERO_CAIXA"),
                 numero("PRODUTO_EXPEDIDO"), core::VarToStr(dados.Value(registro, "PRODUTO"))};
  };
  // The boxes to move, in the list's order, and the lists' boxes as they were
  // before the move (the control rows of a whole transfer).
  std::vector<Caixa> selecionadas, antesOrigem, antesDestino;
  ui::IGridData& dados = *origem.Data();
  // Walks the view's order and keeps the selected records, so the boxes move in the order the user
  // sees, with any sorting applied.
  for (int registro : origem.ViewOrder())
    if (origem.SelectedRecords().count(registro)) selecionadas.push_back(caixaDe(dados, registro));
  for (auto [q, v, destinoLista] : {std::tuple{&Q_Origem, cxGridOrigemDBTableView, &antesOrigem},
                                    std::tuple{&Q_Destino, cxGridDestinoDBTableView, &antesDestino}})
    if (q->Active() && v->Data())
      for (int registro = 0; registro < v->Data()->RecordCount(); ++registro)
        destinoLista->push_back(caixaDe(*v->Data(), registro));

  // Keeps the grid from following the cursor while Locate moves it for each box.
  lista.DisableControls();
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  // Declared before the try block, so it runs after the commit or rollback and the lists show the
  // final state. It also runs on an error, which keeps the controls from staying disabled.
  core::ScopeGuard reabre([&] {
    lista.EnableControls();
    reabrirLista(Q_Origem);
    reabrirLista(Q_Destino);
  });
  // A transaction that is already open is joined, and then ended by the Commit or Rollback below.
  if (!banco.InTransaction()) banco.StartTransaction();
  try {
    db::TQuery movimento;
    Prepara(movimento, "Q_Movimento");
    // One statement serves all boxes, as the pair of places is the same for the whole transfer;
    // the loop changes just the parameters.
    movimento.SQL.SetText(textoMovimento(localOrigem, localDestino));
    Q_Item_Pedido_Destino.Close();
    // The target item is searched in the database where the target order lives.
    Q_Item_Pedido_Destino.SQL.SetText(SqlItemDestino(localDestino));
    Query2.Close();
    // Asks about the order the boxes leave, whichever panel it is on.
    Query2.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedidoOrigem);
    Query2.Open();
    // Read into a constant now, because the deletions wait until the moves are done.
    const bool geraConsistencia =
        !Query2.IsEmpty() && Query2.FieldByName("GERA_CONSISTENCIA_ENTRADA").AsInteger() == 1;
    Query2.Close();

    // `movidas` collects the numbers of boxes that really moved; `faltantes` collects the products
    // that found no item in the target order.
    std::string faltantes, ultimaFaltante;
    std::vector<double> movidas;
    for (const Caixa& c : selecionadas) {
      lista.Locate("ID_ITEM_PEDIDO_LOTE", core::Variant(c.id));
      // Closed on each turn so that the new parameters take effect on the next open.
      Q_Item_Pedido_Destino.Close();
      Q_Item_Pedido_Destino.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedidoDestino);
      Q_Item_Pedido_Destino.ParamByName("SEQUENCIAL_PRODUTO").SetAsFloat(c.produtoExpedido);
      Q_Item_Pedido_Destino.ParamByName("SEQUENCIAL_ITEM_PEDIDO").SetAsFloat(itemDestino);
      Q_Item_Pedido_Destino.Open();
      if (Q_Item_Pedido_Destino.IsEmpty()) {
        // Compares with the last missing product only, so a run of equal products is listed once:
        // the order A, A, B, A gives A, B, A.
        if (c.produto != ultimaFaltante) {
          faltantes += "\r" + c.produto;
          ultimaFaltante = c.produto;
        }
        // A missing product does not stop the transfer; the remaining boxes still move and the
        // product is named at the end.
        continue;
      }
      // The first row is the best match, given the ordering of SqlItemDestino.
      double item = Q_Item_Pedido_Destino.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
      movimento.ParamByName("ID_ITEM_PEDIDO_LOTE").SetAsFloat(c.id);
      movimento.ParamByName("SEQ_ITEM_PEDIDO_DESTINO").SetAsFloat(item);
      movimento.ExecSQL();
      // Recorded after the move succeeded, so the later update touches just items that lost or
      // gained a box.
      InsereClausulaIn(1, core::Variant(c.itemOrigem));
      InsereClausulaIn(2, core::Variant(item));
      // The box number is kept rather than the row id, because a move between databases gives the
      // box a new id.
      movidas.push_back(c.numero);
    }
    Q_Item_Pedido_Destino.Close();
    // Only the boxes that left the source order lose its reception
    // consistency; a box that stayed still belongs there.
    if (geraConsistencia)
      for (double caixa : movidas) {
        // Works on the source order, so it must not get the target's number.
        Query3.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedidoOrigem);
        Query3.ParamByName("NUMERO_CAIXA").SetAsFloat(caixa);
        Query3.ExecSQL();
      }

    if (!movidas.empty()) {
      // The source items are recalculated only for a local order in an ordinary transfer; returns
      // and cancellations leave them alone.
      const bool atualizaOrigem = localOrigem == kLocal && !executandoDevolucao && !executandoCancelamentoNFe;
      const std::string l = Link(localDestino);
      db::TQuery quantidades;
      Prepara(quantidades, "Q_AtualizaItens");
      // Runs once after all moves, and DISTINCT reduces the work: three boxes taken from item 10
      // leave three entries for it, but ATUALIZA_ITEM_PEDIDO is called once. The group table is
      // read locally even when the target is remote; the link goes on the UPDATE and the package
      // call inside the loop. Target items are also marked EXPEDIDO before their quantities are
      // recalculated.
      quantidades.SQL.SetText(
          "BEGIN\n" +
          std::string(atualizaOrigem
                          ? "  FOR R IN (SELECT DISTINCT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1) LOOP\n"
                            "    KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(R.NUMERO);\n"
                            "  END LOOP;\n"
                          : "") +
          "  FOR R IN (SELECT DISTINCT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 2) LOOP\n"
          "    UPDATE KORVA_VEN.ITEM_PEDIDO" + l + "\n"
          "       SET EXPEDIDO = 1\n"
          "     WHERE SEQUENCIAL_ITEM_PEDIDO = R.NUMERO;\n"
          "    KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO" + l + "(R.NUMERO);\n"
          "  END LOOP;\n"
          "END;");
      quantidades.ExecSQL();
    }

    // The product names already start with a carriage return, so they follow the sentence one per
    // line. Control rows are written in the other branch, when the list of missing products is
    // empty.
    if (!faltantes.empty()) {
      ui::MessageDlg(kMensagemFaltaProdutos + faltantes, ui::TMsgDlgType::mtInformation, ui::mbOK);
    } else {
      // A whole transfer records every box the source list held; a transfer
      // of selected boxes records the boxes it moved.
      const bool todas = nTodos == 1 || nTodos == 2;
      // Taken from the snapshot made before the move: nTodos 1 uses the origin list and 2 the
      // destination list, the side the boxes left.
      std::vector<double> daLista;
      if (todas)
        for (const Caixa& c : nTodos == 1 ? antesOrigem : antesDestino) daLista.push_back(c.numero);
      for (double caixa : todas ? daLista : movidas) {
        // Sending box 7 from order 100 to 200 inserts a row; sending it back finds that row,
        // deletes it and inserts nothing, so a round trip leaves no trace.
        if (desfazerControleEtiqueta(caixa, pedidoDestino, pedidoOrigem)) continue;
        Q_Controle.ParamByName("NUMERO_CAIXA").SetAsFloat(caixa);
        Q_Controle.ParamByName("SEQUENCIAL_PEDIDO_ORIGEM").SetAsFloat(pedidoOrigem);
        Q_Controle.ParamByName("SEQUENCIAL_PEDIDO_DESTINO").SetAsFloat(pedidoDestino);
        Q_Controle.ParamByName("DATA_TRANSFERENCIA").SetAsDateTime(core::Now());
        Q_Controle.ExecSQL();
      }
    }
    // Moves, consistency deletions, quantities and control rows are confirmed together, so a
    // failure in any of them undoes them all.
    banco.Commit();
  } catch (const std::exception& e) {
    if (banco.InTransaction()) banco.Rollback();
    // A silent abort must stay an EAbort to remain silent. Any other error is raised again as a
    // plain core::Exception with the same text.
    if (dynamic_cast<const core::EAbort*>(&e)) throw;
    throw core::Exception(e.what());
  }
}

// --- roads ------------------------------------------------------------------------------------------

void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double ADestino, double AOrigem) {
  // Both orders are needed; with one missing the call does nothing and the form is not shown.
  if (ADestino == 0 || AOrigem == 0) return;
  // Set before the form is shown, since the exit handlers test it to accept an invoiced origin
  // order.
  executandoCancelamentoNFe = true;
  vSimilarComposicao = false;
  // Only fills the edits. The lookups happen later, when FormShow calls the exit handlers.
  nedtPedOrigem->SetValue(AOrigem);
  nedtPedDestino->SetValue(ADestino);
  Edt_ItemOrigem->SetValue(0);
  Edt_ItemDestino->SetValue(0);
  // True means the boxes cannot be moved in one go. It chooses between the manual and the
  // automatic road in FormShow and between the two final checks in FormClose.
  vSimilarComposicao = primeiroItemComposto(AOrigem, kLocal) || possuiSimilar(AOrigem, kLocal);
  // The undo road calls FormShow itself, without showing the form.
  if (!vDesfazerTransferenciaPedido) ShowModal();
}

void TF_ExportacaoProdutosExpedidos::FormShow(ui::TObject* Sender) {
  TF_Single_Form::FormShow(Sender);
  // Disabled until the list events find boxes to move.
  for (ui::TControl* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
    b->SetEnabled(false);
  // An order already filled in was set from code, so its exit handler is run here to find its
  // client and place. The edit is then locked, as the pair of orders is given by the caller.
  if (Inteiro(*nedtPedOrigem) != 0) {
    nedtPedOrigemExit(nedtPedOrigem);
    nedtPedOrigem->SetEnabled(false);
  }
  if (Inteiro(*nedtPedDestino) != 0) {
    nedtPedDestinoExit(nedtPedDestino);
    nedtPedDestino->SetEnabled(false);
  }
  // An ordinary opening waits for the user, and the undo road goes on in
  // DesfazerTransferenciaPedidoOrigemDestino.
  if (!executandoCancelamentoNFe || vDesfazerTransferenciaPedido) return;
  // The automatic road: the origin list is opened with all products, moved as a whole if it has
  // boxes, and only then is the destination list opened, so it shows the result.
  if (!vSimilarComposicao) {
    Edt_ItemOrigem->SetEnabled(true);
    Edt_ItemOrigemExit(Edt_ItemOrigem);
    btnOrigemDestinoTodos->SetEnabled(true);
    // The test avoids the empty-list message of transferirCaixas when nothing is left to move.
    if (Q_Origem.Active() && !Q_Origem.IsEmpty()) btnOrigemDestinoTodosClick(btnOrigemDestinoTodos);
    Edt_ItemDestino->SetEnabled(true);
    Edt_ItemDestinoExit(Edt_ItemDestino);
  }
  // After the automatic transfer everything is locked and the form only shows the result. Composed
  // or similar orders keep the controls enabled, because the user must move them item by item.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{
           nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino, pnlOrigem, pnlDestino, pnlBotoes,
           btnDestinoOrigemTodos, btnDestinoOrigem, btnOrigemDestinoTodos, b_item_origem, b_item_destino})
    c->SetEnabled(vSimilarComposicao);
  // The orders are fixed on this road, so their searches stay off in both cases.
  btnPsqPedOrigem->SetEnabled(false);
  btnPsqPedDestino->SetEnabled(false);
}

void TF_ExportacaoProdutosExpedidos::FormClose(ui::TObject*, ui::TCloseAction&) {
  // Starts as false and becomes true only when a cancellation leaves no box in the origin order;
  // callers can tell from it whether the transfer was finished.
  vFinalizadaTransferencia = false;
  double origem = static_cast<double>(Inteiro(*nedtPedOrigem));
  if (!executandoCancelamentoNFe || origem == 0) return;
  // Edt_ItemOrigemExit refuses product 0 for these orders, so the check goes through the products
  // one at a time.
  if (vSimilarComposicao) {
    const std::string l = Link(link_PedidoOrigem);
    db::TQuery produtos;
    Prepara(produtos, "Q_ProdutosOrigem");
    produtos.SQL.SetText(
        "SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO\n"
        "  FROM KORVA_VEN.ITEM_PEDIDO" + l + " I, KORVA_VEN.PRODUTO" + l + " PR\n"
        " WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "   AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
        " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
    produtos.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(origem);
    produtos.Open();
    // An order without items counts as not finished.
    vFinalizadaTransferencia = !produtos.IsEmpty();
    for (; !produtos.Eof(); produtos.Next()) {
      Edt_ItemOrigem->SetValue(static_cast<long double>(produtos.FieldByName("CODIGO_PRODUTO").AsFloat()));
      Edt_ItemOrigemExit(Edt_ItemOrigem);
      // Once false, the flag stays false: with products 10 and 20, and boxes left only in 20, it
      // is true after the first and false after the second.
      if (vFinalizadaTransferencia) vFinalizadaTransferencia = Q_Origem.IsEmpty();
    }
  } else {
    // Calls abrirLista directly with product 0, so no edit has to be changed and one query covers
    // the whole order.
    abrirLista(Q_Origem, link_PedidoOrigem, origem, 0);
    vFinalizadaTransferencia = Q_Origem.IsEmpty();
  }
}

bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double ADestino, double AOrigem) {
  // Without both orders there is nothing to undo, which counts as success.
  if (ADestino == 0 || AOrigem == 0) return true;
  // Must be set before the calls below: it keeps SetarPedidoOrigemDestino from showing the form,
  // ends FormShow early and lets an empty list pass quietly.
  vDesfazerTransferenciaPedido = true;
  executandoCancelamentoNFe = true;
  vSimilarComposicao = false;
  // Also recalculates vSimilarComposicao, which decides the branch further down.
  SetarPedidoOrigemDestino(ADestino, AOrigem);
  for (ui::TNumEdit* e : {nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino}) e->SetEnabled(true);
  nedtPedOrigem->SetValue(AOrigem);
  nedtPedDestino->SetValue(ADestino);
  Edt_ItemOrigem->SetValue(0);
  Edt_ItemDestino->SetValue(0);
  // Called directly to run the order exit handlers, which store the places that the list queries
  // need.
  FormShow(this);
  // Composed or similar orders are not moved back automatically. The undo is accepted only if the
  // destination holds no box any more, and otherwise the user is told to finish the transfer by
  // hand.
  if (vSimilarComposicao) {
    if (destinoPossuiCaixa(ADestino)) {
      Erro("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos "
           "para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" de todos os Pedidos "
           "de Destino");
      return false;
    }
    return true;
  }
  Edt_ItemOrigem->SetEnabled(true);
  // Both lists are opened, the origin first, so the transfer below has its source rows and both
  // target and source numbers in place.
  Edt_ItemOrigemExit(Edt_ItemOrigem);
  Edt_ItemDestino->SetEnabled(true);
  Edt_ItemDestinoExit(Edt_ItemDestino);
  btnDestinoOrigemTodos->SetEnabled(true);
  // Moves all boxes back with nTodos at 2 and without a question. A failure leaves as an
  // exception, so the true below is reached when the move was done or there was nothing to move.
  btnDestinoOrigemTodosClick(btnDestinoOrigemTodos);
  return true;
}

}  // namespace nf::edoc
