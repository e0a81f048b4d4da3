// The invoice header editor: form definition, show, category rule,
// searches, save and close; totals, discounts and tax lines.
#include "invoices/NotasFiscaisDetalhe.h"

#include "invoices/EdicaoCampos.h"
#include <cmath>

#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/NotasFiscaisDetalheSql.h"
#include "invoices/NotasFiscaisGadoItensDetalhe.h"
#include "invoices/NotasFiscaisTributacaoDetalhe.h"
#include "invoices/Vizinhos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

using consulta::Prepara;

template <class T>
T* Coloca(ui::TForm& form, ui::TWinControl* parent, const std::string& name, const std::string& caption = "") {
  // An empty caption leaves the control with whatever caption ui::Place gave it, so callers
  // without a text need no special case.
  auto* c = ui::Place<T>(form, parent, name);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// A data edit; with a caption, its label comes first, so that the two show
// side by side.
ui::TDBEdit* Campo(ui::TForm& form, ui::TWinControl* parent, const std::string& name, db::TDataSource* ds,
                   const std::string& field, const std::string& legenda = "") {
  ui::TLabel* rotulo = legenda.empty() ? nullptr : Coloca<ui::TLabel>(form, parent, "lbl_" + name, legenda);
  auto* e = ui::Place<ui::TDBEdit>(form, parent, name);
  e->SetDataSource(ds);
  e->SetDataField(field);
  // FocusControl ties the label to its edit, so that an accelerator in the label moves the focus
  // there. Without a legend there is no label and nothing to tie.
  if (rotulo) rotulo->FocusControl = e;
  return e;
}


// The discount types the editor shows and types.
struct TipoDesconto {
  const char* tipo;
  const char* descricao;
  char32_t tecla;  // typed in the grid's "Tipo" column; 0: not typed
};
// The table is read in both directions: grdDescontosKeyPress goes from key to description,
// Q_Desconto_NotaBeforePost from description to type. The second lookup compares the text exactly,
// so the blank that opens " ICMS Dispensado" belongs to the key: the same words without it would
// match no row and be stored as "TR".
const TipoDesconto kTiposDesconto[] = {
    {.tipo = "PR", .descricao = "Promocional", .tecla = U'P'},
    {.tipo = "ES", .descricao = "Especial", .tecla = U'E'},
    {.tipo = "CO", .descricao = "Concedido", .tecla = U'C'},
    {.tipo = "TR", .descricao = "Troca", .tecla = U'T'},
    {.tipo = "SF", .descricao = "Suframa", .tecla = 0},
    {.tipo = "IC", .descricao = " ICMS Dispensado", .tecla = 0},
};

// The invoice states whose invoice can still change; an issued (I),
// cancelled (C) or denied (R) invoice cannot.
bool SituacaoEditavel(const core::Variant& situacao) {
  // An invoice with no state yet counts as editable. The letters are compared exactly, without
  // trimming or change of case, so any value other than "I", "C" or "R" also passes.
  if (situacao.IsNullOrEmpty()) return true;
  std::string s = situacao.AsString();
  return s != "I" && s != "C" && s != "R";
}

}  // namespace

// --- code searches --------------------------------------------------------------------------------

namespace {


// Whether F3 in a code edit clicks its search button.
enum class TeclaF3 {
  nao,
  sim,
  comGrupoVisivel,  // only while the group holding the edit is shown
};

// Turns a constant SQL text into a function with the signature BuscaCodigo::texto asks for, so
// that fixed texts and texts computed from the form sit in one table. The parameter is a reference
// to the constant, which must therefore have static storage; the form argument is ignored.
template <const char* const& texto>
std::string Fixo(const TF_NotasFiscaisDetalhe&) {
  return texto;
}

// The point-of-sale search ends with the row's company. The code is a
// number read from the row, never text typed by the user.
std::string PdvDaEmpresa(const TF_NotasFiscaisDetalhe& f) {
  // The number is appended at the very end, so sql::PesquisaPdv has to stop exactly where a
  // company code can follow. Anything added to that text must go before its last comparison.
  return std::string(sql::PesquisaPdv) +
         std::to_string(static_cast<long long>(f.MainTable->FieldByName("CODIGO_EMPRESA").AsInteger()));
}

// The partner edit's bound field doubles as the flag for supplier or customer. FormShow sets it
// from DESC_ORIGEM; until then it is CODIGO_CLIENTE, as the constructor bound it. Rebinding
// edtParceiro therefore also changes the partner search, the property search and edtParceiroExit.
bool DoFornecedor(const TF_NotasFiscaisDetalhe& f) { return f.edtParceiro->DataField() == "CODIGO_FORNECEDOR"; }

// The partner search follows the header's partner: the supplier on a
// return, the customer otherwise.
std::string ParceiroDaNota(const TF_NotasFiscaisDetalhe& f) {
  return DoFornecedor(f) ? sql::PesquisaFornecedor : sql::PesquisaCliente;
}

// The rural properties offered are those of the header's partner. The
// partner's code is a number read from the row.
std::string PropriedadesDoParceiro(const TF_NotasFiscaisDetalhe& f) {
  const db::TField& parceiro = f.MainTable->FieldByName(f.edtParceiro->DataField());
  // With partner 57 the text ends in 57. With no partner it ends in the word NULL, which keeps the
  // statement complete; a comparison by equality with NULL is never true in SQL, so it matches no
  // row.
  return std::string(DoFornecedor(f) ? sql::PesquisaPropriedadeFornecedor : sql::PesquisaPropriedadeCliente) +
         (parceiro.IsNull() ? std::string("NULL") : std::to_string(static_cast<long long>(parceiro.AsInteger())));
}

}  // namespace

// A search button beside a code edit: the search dialog (word search, no
// order field) over `texto`; a chosen row's `resultado` column is written
// into the edit's field and the edit's exit handler runs; a cancelled
// search changes nothing.
struct BuscaCodigo {
  // Button and edit are kept as pointers to members, not as controls, so one constant table can
  // exist before any form does. The constructor and Pesquisa resolve them with this->*.
  ui::TSpeedButton* TF_NotasFiscaisDetalhe::*botao;
  ui::TDBEdit* TF_NotasFiscaisDetalhe::*edit;
  std::string (*texto)(const TF_NotasFiscaisDetalhe&);
  int resultado;  // column of the chosen row written into the field (from 1)
  int campo;      // default field (from 1)
  int operador;   // default operator (1 "Iniciado")
  TeclaF3 f3;
};

namespace {

using F = TF_NotasFiscaisDetalhe;

// One row for each search button. The constructor's click handlers keep references to these rows,
// so the table must keep static storage. The b_ecf row differs from the others: it takes column 1
// of the chosen row and starts on field 2, where they take column 2 and start on field 1.
const BuscaCodigo kBuscas[] = {
    {.botao = &F::b_empresa, .edit = &F::edtEmpresa, .texto = Fixo<sql::PesquisaEmpresa>,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::nao},
    {.botao = &F::b_uf, .edit = &F::edtUF, .texto = Fixo<sql::PesquisaEstado>,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::nao},
    {.botao = &F::b_parceiro, .edit = &F::edtParceiro, .texto = ParceiroDaNota,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::nao},
    {.botao = &F::b_propriedade, .edit = &F::edtPropriedade, .texto = PropriedadesDoParceiro,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::nao},
    {.botao = &F::b_categoria, .edit = &F::DBEdit11, .texto = Fixo<sql::PesquisaCategoria>,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::sim},
    {.botao = &F::b_transportadora, .edit = &F::DBEdit12, .texto = Fixo<sql::PesquisaTransportadora>,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::sim},
    {.botao = &F::b_moeda, .edit = &F::DBEdit27, .texto = Fixo<sql::PesquisaIndice>,
     .resultado = 2, .campo = 1, .operador = 1, .f3 = TeclaF3::sim},
    {.botao = &F::b_ecf, .edit = &F::DBEdit8, .texto = PdvDaEmpresa,
     .resultado = 1, .campo = 2, .operador = 1, .f3 = TeclaF3::comGrupoVisivel},
};

// Finds the row by comparing pointers to members, which works without a form. A button that has a
// click method but no row in kBuscas ends in the exception below, not in a silent click.
const BuscaCodigo& BuscaDe(ui::TSpeedButton* F::*botao) {
  for (const BuscaCodigo& b : kBuscas)
    if (b.botao == botao) return b;
  throw core::EInternalError("no search for this button");
}

}  // namespace

TF_DetailGrid5* CriaNotasFiscaisDetalhe(ui::TComponent* owner) {
  auto* f = new TF_NotasFiscaisDetalhe(owner);
  // Called once the whole object is built, so that virtual methods reached from it run this
  // class's versions; during a base constructor C++ would still pick the base ones. Code that
  // creates this form directly has to make the same call.
  f->AfterConstruction();
  return f;
}

// --- definition -----------------------------------------------------------------------------------

TF_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe(ui::TComponent* owner)
    : TF_DetailGrid5(owner),
      DS_Tributacao_Saida(&Q_Tributacao_Saida),
      DS_Desconto_Nota(&Q_Desconto_Nota),
      DS_Totais(&Q_Totais),
      DS_ModalidadeFrete(&Q_ModalidadeFrete),
      DS_NotaSaidaDocumentos(&Q_NotaSaidaDocumentos),
      DS_Item_Saida(&Q_Item_Saida),
      DS_Item_Servico(&Q_Item_Servico),
      DS_Item_Devolucao(&Q_Item_Devolucao),
      DS_Item_Gado(&Q_Item_Gado) {
  // From here on the constructor lays out controls, sets query texts and hooks events, but opens
  // no query itself. Rows arrive in FormShow, which also connects DS_MainTable to MainTable, so
  // the bindings made below only record field names until then.
  Name = "F_NotasFiscaisDetalhe";
  SetCaption("Detalhes Nota Fiscal");
  Width = 800;
  Height = 701;
  DS_MainTable.Name = "DS_MainTable";
  Prepara(Q_Parametros, "Q_Parametros", sql::Q_Parametros);
  Prepara(Q_Tributacao_Saida, "Q_Tributacao_Saida", sql::Q_Tributacao_Saida);
  // With cached updates a Post stays in memory until ApplyUpdates sends it, through the statements
  // of the update object assigned below. All three statements are needed here, since tax lines can
  // be added, changed and deleted.
  Q_Tributacao_Saida.CachedUpdates = true;
  updtTributacao_Saida.Name = "updtTributacao_Saida";
  updtTributacao_Saida.ModifySQL.SetText(sql::ModifyTributacao);
  updtTributacao_Saida.InsertSQL.SetText(sql::InsertTributacao);
  updtTributacao_Saida.DeleteSQL.SetText(sql::DeleteTributacao);
  Q_Tributacao_Saida.SetUpdateObject(&updtTributacao_Saida);
  Prepara(Q_Desconto_Nota, "Q_Desconto_Nota", sql::Q_Desconto_Nota);
  Q_Desconto_Nota.CachedUpdates = true;
  Upd_Desconto_Nota.Name = "Upd_Desconto_Nota";
  // Discount lines get a modify statement only: this dataset can write back changes to existing
  // lines, not insertions or deletions.
  Upd_Desconto_Nota.ModifySQL.SetText(sql::ModifyDesconto);
  Q_Desconto_Nota.SetUpdateObject(&Upd_Desconto_Nota);
  // The query starts without a text; FormShow copies in the one held by Q_Totais_S_Atualizar
  // before opening it. Opening Q_Totais earlier would fail.
  Prepara(Q_Totais, "Q_Totais", "");
  Prepara(Q_Totais_S_Atualizar, "Q_Totais_S_Atualizar", sql::Q_Totais_S_Atualizar);
  Prepara(Q_ModalidadeFrete, "Q_ModalidadeFrete", sql::Q_ModalidadeFrete);
  Prepara(Q_NotaSaidaDocumentos, "Q_NotaSaidaDocumentos", sql::Q_NotaSaidaDocumentos);
  Prepara(QValidarUNMedida, "QValidarUNMedida", sql::QValidarUNMedida);
  SP_CalculoIcms.Name = "SP_CalculoIcms";
  SP_CalculoIcms.DatabaseName = kDataBase;
  SP_CalculoIcms.StoredProcName = "KORVA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS";
  {
    const char* entradas[] = {"p_descontos", "p_valor_mercadoria", "p_total_produtos", "p_despesas_acessorias_nota",
                              "p_valor_frete", "p_valor_ipi", "p_tipo_tributacao_icms"};
    // These six are passed in and come back changed, so a caller must set them before the call and
    // read them again after it. The seven above and the three below go in only. All sixteen are
    // floats, the p_atualiza flags included.
    const char* ambos[] = {"p_aliquota_icms", "p_reducao_icms", "p_base_calculo_icms", "p_valor_desconto",
                           "p_despesas_acessorias_item", "p_valor_icms_nfe"};
    for (const char* p : entradas)
      SP_CalculoIcms.Params().CreateParam(db::TFieldType::ftFloat, p, db::TParamType::ptInput);
    for (const char* p : ambos)
      SP_CalculoIcms.Params().CreateParam(db::TFieldType::ftFloat, p, db::TParamType::ptInputOutput);
    for (const char* p : {"p_atualiza_base", "p_atualiza_valor_imposto", "p_transferencia_icms"})
      SP_CalculoIcms.Params().CreateParam(db::TFieldType::ftFloat, p, db::TParamType::ptInput);
  }
  db::TDataSource* ds = &DS_MainTable;

  B_Novo->SetVisible(false);
  Novo1->Visible = false;

  // header
  Panel_Cabecalho = Coloca<ui::TPanel>(*this, this, "Panel_Cabecalho");
  Panel_Cabecalho->Align = ui::TAlign::alTop;
  Panel_Cabecalho->Height = 128;
  edtNumero = Campo(*this, Panel_Cabecalho, "edtNumero", ds, "NOTA_SAIDA", "Número");
  edtEspecie = Campo(*this, Panel_Cabecalho, "edtEspecie", ds, "ESPECIE", "Espécie");
  edtSerie = Campo(*this, Panel_Cabecalho, "edtSerie", ds, "SERIE", "Série");
  lblParceiro = Coloca<ui::TLabel>(*this, Panel_Cabecalho, "lblParceiro", "Cliente");
  edtParceiro = Campo(*this, Panel_Cabecalho, "edtParceiro", ds, "CODIGO_CLIENTE");
  edtNomeParceiro = Campo(*this, Panel_Cabecalho, "edtNomeParceiro", ds, "RAZAO_SOCIAL_CLIENTE");
  b_parceiro = Coloca<ui::TSpeedButton>(*this, Panel_Cabecalho, "b_parceiro");
  edtEmpresa = Campo(*this, Panel_Cabecalho, "edtEmpresa", ds, "CODIGO_EMPRESA", "Empresa");
  edtRazaoSocial = Campo(*this, Panel_Cabecalho, "edtRazaoSocial", ds, "RAZAO_SOCIAL");
  b_empresa = Coloca<ui::TSpeedButton>(*this, Panel_Cabecalho, "b_empresa");
  edtUF = Campo(*this, Panel_Cabecalho, "edtUF", ds, "UF", "UF");
  edtDescricaoUF = Campo(*this, Panel_Cabecalho, "edtDescricaoUF", ds, "DESCRICAO_UF");
  b_uf = Coloca<ui::TSpeedButton>(*this, Panel_Cabecalho, "b_uf");
  gbSituacao = Coloca<ui::TGroupBox>(*this, Panel_Cabecalho, "gbSituacao", "Situação");
  edtSituacao = Campo(*this, gbSituacao, "edtSituacao", ds, "DESC_SITUACAO");
  // The lines below the header panel: rural property, category, access key.
  Panel_Linhas = Coloca<ui::TPanel>(*this, this, "Panel_Linhas");
  Panel_Linhas->Align = ui::TAlign::alTop;
  lblPropriedade = Coloca<ui::TLabel>(*this, Panel_Linhas, "lblPropriedade", "Propriedade Rural");
  edtPropriedade = Campo(*this, Panel_Linhas, "edtPropriedade", ds, "ID_PROPRIEDADE_RURAL");
  edtDescricaoPropriedade = Campo(*this, Panel_Linhas, "edtDescricaoPropriedade", ds, "DESCRICAO");
  b_propriedade = Coloca<ui::TSpeedButton>(*this, Panel_Linhas, "b_propriedade");
  DBEdit11 = Campo(*this, Panel_Linhas, "DBEdit11", ds, "SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria");
  edtDescricaoCategoria = Campo(*this, Panel_Linhas, "edtDescricaoCategoria", ds, "DESCRICAO_CATEGORIA");
  b_categoria = Coloca<ui::TSpeedButton>(*this, Panel_Linhas, "b_categoria");
  edtChaveAcesso = Campo(*this, Panel_Linhas, "edtChaveAcesso", ds, "CHAVE_ACESSO_NFE", "Chave de acesso NFe");
  // These edits show names that belong to codes or states. The exit handlers write most of them
  // through the dataset, not through the control, so ReadOnly stops typing without blocking those
  // writes. Dropping them from the tab order takes the user from one code straight to the next.
  for (ui::TDBEdit* e : {edtRazaoSocial, edtDescricaoUF, edtSituacao, edtNomeParceiro, edtDescricaoPropriedade,
                         edtDescricaoCategoria}) {
    e->ReadOnly = true;
    e->TabStop = false;
  }

  PageControl1 = Coloca<ui::TPageControl>(*this, this, "PageControl1");
  PageControl1->Align = ui::TAlign::alClient;
  auto pagina = [&](const char* nome, const char* legenda) {
    auto* p = Coloca<ui::TTabSheet>(*this, PageControl1, nome, legenda);
    p->SetPageControl(PageControl1);
    return p;
  };
  tbCorpo = pagina("tbCorpo", "Corpo da Nota");
  // Four item tabs carry the same caption because an invoice uses one of them: FormShow picks it
  // from the invoice's origin and the company's branch and hands it to MostraItens.
  tbItensFaturamento = pagina("tbItensFaturamento", "&Itens");
  tbItensAvulsa = pagina("tbItensAvulsa", "&Itens");
  tbItensDevolucao = pagina("tbItensDevolucao", "&Itens");
  tbItensGado = pagina("tbItensGado", "&Itens");
  tbTransporte = pagina("tbTransporte", "Trans&porte");
  tbValores = pagina("tbValores", "&Valores");
  tbDocumentos = pagina("tbDocumentos", "Documentos Referenciados");

  // "Corpo da Nota"
  gbNotaReferencia = Coloca<ui::TGroupBox>(*this, tbCorpo, "gbNotaReferencia", "Nota Referência");
  DBEdtEspecieRef = Campo(*this, gbNotaReferencia, "DBEdtEspecieRef", ds, "ESPECIE_REFERENCIADA", "Espécie");
  DBEdtSerieRef = Campo(*this, gbNotaReferencia, "DBEdtSerieRef", ds, "SERIE_REFERENCIADA", "Série");
  // Species and series are not typed: CopiaNotaReferencia fills them from the chosen invoice.
  // DBEdtNotaRefExit needs both before it can look up a number the user types.
  DBEdtEspecieRef->SetEnabled(false);
  DBEdtSerieRef->SetEnabled(false);
  DBEdtNotaRef = Campo(*this, gbNotaReferencia, "DBEdtNotaRef", ds, "NUMERO_NOTA_REFERENCIADA", "Nota Fiscal");
  B_Nota_Referencia = Coloca<ui::TSpeedButton>(*this, gbNotaReferencia, "B_Nota_Referencia");
  DBEdtDataRef = Campo(*this, gbNotaReferencia, "DBEdtDataRef", ds, "DATA_EMISSAO_REFERENCIADA");
  gbCupomFiscal = Coloca<ui::TGroupBox>(*this, tbCorpo, "gbCupomFiscal", "Cupom Fiscal Referenciado");
  DBEdit8 = Campo(*this, gbCupomFiscal, "DBEdit8", ds, "CODIGO_PDV", "Equipamento ECF");
  edtNomePdv = Campo(*this, gbCupomFiscal, "edtNomePdv", ds, "NOME_PDV");
  b_ecf = Coloca<ui::TSpeedButton>(*this, gbCupomFiscal, "b_ecf");
  edtNumeroCupom = Campo(*this, gbCupomFiscal, "edtNumeroCupom", ds, "NUMERO_CUPOM_FISCAL", "Número Cupom Fiscal");
  edtDataCupom = Campo(*this, gbCupomFiscal, "edtDataCupom", ds, "DATA_EMISSAO_CUPOM_FISCAL", "Data Emissão");
  DBEdit27 = Campo(*this, tbCorpo, "DBEdit27", ds, "CODIGO_INDICE", "Moeda");
  edtDescricaoIndice = Campo(*this, tbCorpo, "edtDescricaoIndice", ds, "DESCRICAO_INDICE");
  b_moeda = Coloca<ui::TSpeedButton>(*this, tbCorpo, "b_moeda");
  edtEmissao = Campo(*this, tbCorpo, "edtEmissao", ds, "DATA_EMISSAO", "Emissão");
  edtSaida = Campo(*this, tbCorpo, "edtSaida", ds, "DATA_SAIDA", "Saída");
  edtSeloNumero = Campo(*this, tbCorpo, "edtSeloNumero", ds, "SELO_FISCAL_NUMERO", "Selo Fiscal");
  edtSeloDigito = Campo(*this, tbCorpo, "edtSeloDigito", ds, "SELO_FISCAL_DIGITO");
  edtSeloSerie = Campo(*this, tbCorpo, "edtSeloSerie", ds, "SELO_FISCAL_SERIE", "Série");
  edtSeloDigito->CharCase = edtSeloSerie->CharCase = ui::TEditCharCase::ecUpperCase;
  gbVolumes = Coloca<ui::TGroupBox>(*this, tbCorpo, "gbVolumes", "&Características dos Volumes");
  edtEspecieVolumes = Campo(*this, gbVolumes, "edtEspecieVolumes", ds, "ESPECIE_VOLUMES", "Espécie");
  edtQuantidadeVolumes = Campo(*this, gbVolumes, "edtQuantidadeVolumes", ds, "QUANTIDADE_VOLUMES", "Quantidade");
  edtPesoBruto = Campo(*this, gbVolumes, "edtPesoBruto", ds, "PESO_BRUTO", "Peso Bruto");
  edtPesoLiquido = Campo(*this, gbVolumes, "edtPesoLiquido", ds, "PESO_LIQUIDO", "Peso Líquido");
  edtDespesas = Campo(*this, gbVolumes, "edtDespesas", ds, "DESPESAS_ACESSORIAS", "Despesas Acessórias");
  edtDespesas->ReadOnly = true;
  edtMarca = Campo(*this, gbVolumes, "edtMarca", ds, "MARCA", "Marca");
  Coloca<ui::TLabel>(*this, tbCorpo, "lbl_memoObservacaoCorpo", "&Observação Corpo");
  memoObservacaoCorpo = Coloca<ui::TDBMemo>(*this, tbCorpo, "memoObservacaoCorpo");
  memoObservacaoCorpo->SetDataSource(ds);
  memoObservacaoCorpo->SetDataField("OBSERVACOES_CORPO");
  gbObservacaoLivro = Coloca<ui::TGroupBox>(*this, tbCorpo, "gbObservacaoLivro", "Observação &Livro Fiscal");
  edtObservacaoLivro = Campo(*this, gbObservacaoLivro, "edtObservacaoLivro", ds, "OBSERVACAO_MANUAL_LIVRO");
  Coloca<ui::TLabel>(*this, tbCorpo, "lbl_memoObservacoes", "&Observações");
  memoObservacoes = Coloca<ui::TDBMemo>(*this, tbCorpo, "memoObservacoes");
  memoObservacoes->SetDataSource(ds);
  memoObservacoes->SetDataField("OBSERVACOES");

  // item tabs
  CriaItens();
  // The four item tabs show the same field of the same source, so reopening Q_Totais once
  // refreshes the total on each of them.
  auto totalProdutos = [&](ui::TTabSheet* aba, const std::string& nome) {
    Coloca<ui::TLabel>(*this, aba, "lbl" + nome, "Total Produtos");
    auto* t = Coloca<ui::TDBText>(*this, aba, "txt" + nome);
    t->SetDataSource(&DS_Totais);
    t->SetDataField("TOTAL_PRODUTOS");
    return t;
  };
  txtTotalFaturamento = totalProdutos(tbItensFaturamento, "TotalFaturamento");
  txtTotalAvulsa = totalProdutos(tbItensAvulsa, "TotalAvulsa");
  txtTotalDevolucao = totalProdutos(tbItensDevolucao, "TotalDevolucao");
  txtTotalGado = totalProdutos(tbItensGado, "TotalGado");

  // "Trans&porte"
  DBEdit12 = Campo(*this, tbTransporte, "DBEdit12", ds, "SEQUENCIAL_TRANSPORTADORA", "Transportadora");
  edtRazaoTransportadora = Campo(*this, tbTransporte, "edtRazaoTransportadora", ds, "RAZAO_SOCIAL_TRANSPORTADORA");
  b_transportadora = Coloca<ui::TSpeedButton>(*this, tbTransporte, "b_transportadora");
  lblFrete = Coloca<ui::TLabel>(*this, tbTransporte, "lblFrete", "Valor Frete");
  edtFrete = Campo(*this, tbTransporte, "edtFrete", ds, "FRETE");
  edtAliquotaFrete = Campo(*this, tbTransporte, "edtAliquotaFrete", ds, "ALIQUOTA_FRETE", "Alíquota Frete");
  edtValorIcmsFrete = Campo(*this, tbTransporte, "edtValorIcmsFrete", ds, "VALOR_ICMS_FRETE", "Valor ICMS Frete");
  edtPlaca = Campo(*this, tbTransporte, "edtPlaca", ds, "PLACA_VEICULO", "Placa / UF");
  edtPlaca->CharCase = ui::TEditCharCase::ecUpperCase;
  edtPlaca->Font.Style = ui::fsBold;
  edtUFPlaca = Campo(*this, tbTransporte, "edtUFPlaca", ds, "UF_PLACA");
  edtUFPlaca->CharCase = ui::TEditCharCase::ecUpperCase;
  Coloca<ui::TLabel>(*this, tbTransporte, "lbl_cbModalidadeFrete", "Modalidade Frete");
  cbModalidadeFrete = Coloca<ui::TDBLookupComboBox>(*this, tbTransporte, "cbModalidadeFrete");
  cbModalidadeFrete->SetDataSource(ds);
  cbModalidadeFrete->SetDataField("TIPO_FRETE");
  // The combo shows DESCRICAO but stores the matching CODIGO in the invoice's TIPO_FRETE. The list
  // depends on the company's XML version, so it is filled only when FormShow opens
  // Q_ModalidadeFrete.
  cbModalidadeFrete->ListSource = &DS_ModalidadeFrete;
  cbModalidadeFrete->KeyField = "CODIGO";
  cbModalidadeFrete->ListField = "DESCRICAO";

  // "&Valores"
  gbTotais = Coloca<ui::TGroupBox>(*this, tbValores, "gbTotais", "Totais Nota");
  edtTotalProdutos = Campo(*this, gbTotais, "edtTotalProdutos", ds, "TOTAL_PRODUTOS", "Produtos");
  Coloca<ui::TLabel>(*this, gbTotais, "lbl_txtTotalDescontos", "Descontos");
  txtTotalDescontos = Coloca<ui::TDBText>(*this, gbTotais, "txtTotalDescontos");
  txtTotalDescontos->SetDataSource(&DS_Totais);
  txtTotalDescontos->SetDataField("TOTAL_DESCONTOS");
  edtValorIpi = Campo(*this, gbTotais, "edtValorIpi", ds, "VALOR_IPI", "IPI");
  edtValorTotal = Campo(*this, gbTotais, "edtValorTotal", ds, "VALOR_TOTAL", "Total");
  btnAtualizar = Coloca<ui::TButton>(*this, gbTotais, "btnAtualizar", "Atualizar");
  btnAtualizar->SetVisible(false);
  gbDescontos = Coloca<ui::TGroupBox>(*this, tbValores, "gbDescontos", "&Descontos");
  grdDescontos = Coloca<ui::TDBGrid>(*this, gbDescontos, "grdDescontos");
  grdDescontos->SetDataSource(&DS_Desconto_Nota);
  grdDescontos->AddColumn("DESCRICAO_TIPO", "Tipo", 120);
  grdDescontos->AddColumn("PERCENTUAL", "Percentual", 80);
  grdDescontos->AddColumn("VALOR", "Valor", 90);
  btnModificaDesconto = Coloca<ui::TButton>(*this, gbDescontos, "btnModificaDesconto", "Modi&fica");
  PopupDescontos = new ui::TPopupMenu(this);
  PopupDescontos->Name = "PopupDescontos";
  AdicionaDesconto1 = PopupDescontos->AddItem("AdicionaDesconto1", "Adiciona");
  ModificaDesconto1 = PopupDescontos->AddItem("ModificaDesconto1", "Modifica");
  ExcluiDesconto1 = PopupDescontos->AddItem("ExcluiDesconto1", "Exclui");
  grdDescontos->PopupMenu = PopupDescontos;
  gbTributacao = Coloca<ui::TGroupBox>(*this, tbValores, "gbTributacao", "&Tributação de Impostos");
  grdTributacao = Coloca<ui::TDBGrid>(*this, gbTributacao, "grdTributacao");
  // The grid only displays tax lines. Changes go through F_NotasFiscaisTributacaoDetalhe, opened
  // by the buttons beside it or by a double click, so that the header is saved first.
  grdTributacao->ReadOnly = true;
  grdTributacao->SetDataSource(&DS_Tributacao_Saida);
  grdTributacao->AddColumn("DESCRICAO_TIPO_IMPOSTO", "Imposto", 120);
  grdTributacao->AddColumn("TIPO_TRIBUTACAO", "Tributação", 80);
  grdTributacao->AddColumn("CODIGO_NATUREZA_OPERACAO", "Natureza Operação", 80);
  grdTributacao->AddColumn("BASE_CALCULO", "Base Cálculo", 90);
  grdTributacao->AddColumn("ALIQUOTA", "Alíquota", 70);
  grdTributacao->AddColumn("IMPOSTO_DEBITADO", "Valor", 90);
  btnModificaTributacao = Coloca<ui::TButton>(*this, gbTributacao, "btnModificaTributacao", "Modifica");
  btnAdicionaTributacao = Coloca<ui::TButton>(*this, gbTributacao, "btnAdicionaTributacao", "A&diciona");
  btnExcluiTributacao = Coloca<ui::TButton>(*this, gbTributacao, "btnExcluiTributacao", "E&xclui   ");
  btnReprocessar = Coloca<ui::TButton>(*this, gbTributacao, "btnReprocessar", "&Reprocessar");
  btnReprocessar->SetVisible(false);

  // "Documentos Referenciados"
  grdDocumentos = Coloca<ui::TDBGrid>(*this, tbDocumentos, "grdDocumentos");
  grdDocumentos->ReadOnly = true;
  grdDocumentos->SetDataSource(&DS_NotaSaidaDocumentos);
  const std::pair<const char*, const char*> colunas[] = {
      {"CODIGO", "Modelo"}, {"TIPO_DOCUMENTO", "Tipo"},       {"ESPECIE", "Espécie"},    {"SERIE", "Série"},
      {"NUMERO_DOCUMENTO", "Documento"}, {"CATEGORIA", "Categoria"}, {"DATA_EMISSAO", "Emissão"},
      {"VALOR_TOTAL", "Valor "}};
  for (const auto& [campo, titulo] : colunas) grdDocumentos->AddColumn(campo, titulo);

  // handlers
  auto clique = [this](ui::TControl* c, void (TF_NotasFiscaisDetalhe::*h)(ui::TObject*)) {
    // The method pointer is captured by value because the click comes long after this constructor,
    // and the parameter h, have gone.
    c->OnClick = [this, h](ui::TObject* s) { (this->*h)(s); };
  };
  clique(B_Nota_Referencia, &TF_NotasFiscaisDetalhe::B_Nota_ReferenciaClick);
  clique(btnModificaDesconto, &TF_NotasFiscaisDetalhe::btnModificaDescontoClick);
  clique(btnAdicionaTributacao, &TF_NotasFiscaisDetalhe::btnAdicionaTributacaoClick);
  clique(btnModificaTributacao, &TF_NotasFiscaisDetalhe::btnModificaTributacaoClick);
  clique(btnExcluiTributacao, &TF_NotasFiscaisDetalhe::btnExcluiTributacaoClick);
  ModificaDesconto1->OnClick = [this](ui::TObject* s) { btnModificaDescontoClick(s); };
  // An exit handler acts only when the edit's field changed since the edit
  // was entered (or since a search wrote it).
  const std::pair<ui::TDBEdit*, void (TF_NotasFiscaisDetalhe::*)(ui::TObject*)> saidas[] = {
      {edtEmpresa, &TF_NotasFiscaisDetalhe::edtEmpresaExit},
      {edtUF, &TF_NotasFiscaisDetalhe::edtUFExit},
      {edtParceiro, &TF_NotasFiscaisDetalhe::edtParceiroExit},
      {edtPropriedade, &TF_NotasFiscaisDetalhe::edtPropriedadeExit},
      {DBEdit11, &TF_NotasFiscaisDetalhe::DBEdit11Exit},
      {DBEdit12, &TF_NotasFiscaisDetalhe::DBEdit12Exit},
      {DBEdit27, &TF_NotasFiscaisDetalhe::DBEdit27Exit},
      {DBEdit8, &TF_NotasFiscaisDetalhe::DBEdit8Exit},
      {DBEdtNotaRef, &TF_NotasFiscaisDetalhe::DBEdtNotaRefExit},
  };
  for (const auto& [edit, saida] : saidas) {
    // Plain copies for the handlers to keep: edit and saida refer to a local array that ends with
    // the constructor.
    ui::TDBEdit* e = edit;
    auto h = saida;
    // Entering notes the field's value and leaving compares with it, so tabbing through an
    // untouched code runs no lookup and does not put the header into edit state. The stored value
    // has to be taken before the edit can change it.
    e->OnEnter = [this, e](ui::TObject*) { Lembra(e); };
    e->OnExit = [this, e, h](ui::TObject* s) {
      if (Mudou(e)) (this->*h)(s);
    };
  }
  for (const BuscaCodigo& busca : kBuscas) {
    ui::TSpeedButton* botao = this->*busca.botao;
    ui::TDBEdit* edit = this->*busca.edit;
    // The row is captured by reference, which holds only because kBuscas lives as long as the
    // program. A row from a local table would dangle here.
    botao->OnClick = [this, &busca](ui::TObject*) { Pesquisa(busca); };
    if (busca.f3 == TeclaF3::nao) continue;
    bool soComGrupo = busca.f3 == TeclaF3::comGrupoVisivel;
    // F3 goes through the button's own Click, so keyboard and mouse share one path. For DBEdit8
    // the parent is gbCupomFiscal, whose visibility validaCategoria decides, so the key does
    // nothing when the category does not use a fiscal coupon.
    edit->OnKeyDown = [botao, edit, soComGrupo](ui::TObject*, uint16_t& key, ui::TShiftState) {
      if (key == kF3 && (!soComGrupo || edit->Parent()->Visible())) botao->Click();
    };
  }
  grdDescontos->OnKeyPress = [this](ui::TObject* s, char32_t& k) { grdDescontosKeyPress(s, k); };
  grdTributacao->OnDblClick = [this](ui::TObject* s) {
    // The double click obeys the button's state. FormShow disables the tax buttons for companies
    // that use NFe, and without this test the grid would still open the editor for them.
    if (btnModificaTributacao->Enabled()) btnModificaTributacaoClick(s);
  };
  // The order of opening matters to this handler: it reads the XML version from Q_Parametros,
  // which must already hold the current company's row.
  Q_ModalidadeFrete.BeforeOpen = [this](db::TDataSet& d) { Q_ModalidadeFreteBeforeOpen(d); };
  Q_NotaSaidaDocumentos.AfterOpen = [this](db::TDataSet& d) { Q_NotaSaidaDocumentosAfterOpen(d); };
  Q_Desconto_Nota.BeforePost = [this](db::TDataSet& d) { Q_Desconto_NotaBeforePost(d); };
  Q_Desconto_Nota.AfterPost = [this](db::TDataSet& d) { Q_Desconto_NotaAfterPost(d); };
  Q_Tributacao_Saida.AfterInsert = [this](db::TDataSet& d) { Q_Tributacao_SaidaAfterInsert(d); };
  Q_Tributacao_Saida.BeforePost = [this](db::TDataSet& d) { Q_Tributacao_SaidaBeforePost(d); };
  OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
  // Display formats, set at every opening (the fields are made anew); the
  // controls showing the current row then read it again, formatted.
  auto formatos = [](db::TQuery& q, std::vector<std::pair<const char*, const char*>> campos) {
    // The field list is copied into the handler because it runs at each opening, long after this
    // call. The query is held by reference, which works because the three queries passed in are
    // members of the form. This takes the query's AfterOpen, so a second AfterOpen handler set on
    // one of them would replace the formats.
    q.AfterOpen = [&q, campos](db::TDataSet&) {
      // FindField gives null for a column the query does not return, and that format is simply
      // skipped.
      for (const auto& [campo, formato] : campos)
        if (db::TField* f = q.FindField(campo)) f->DisplayFormat = formato;
      if (!q.IsEmpty()) q.First();
    };
  };
  formatos(Q_Totais, {{"TOTAL_PRODUTOS", ",0.00"}, {"TOTAL_NOTA", ",0.00"}, {"TOTAL_DESCONTOS", ",0.00"}});
  formatos(Q_Desconto_Nota, {{"VALOR", ",0.00"}, {"PERCENTUAL", "0.00"}});
  // Rates keep four decimals where amounts keep two: a rate of 18 shows as 18 followed by four
  // zeros, while a base of 18 gets only two.
  formatos(Q_Tributacao_Saida, {{"BASE_CALCULO", "0.00"}, {"IMPOSTO_DEBITADO", "0.00"}, {"ALIQUOTA", "0.0000"}});
}

TF_NotasFiscaisDetalhe::~TF_NotasFiscaisDetalhe() {
  for (db::TQuery* q : {&Q_ModalidadeFrete, &Q_NotaSaidaDocumentos, &Q_Desconto_Nota, &Q_Tributacao_Saida, &Q_Totais,
                        &Q_Item_Saida, &Q_Item_Servico, &Q_Item_Devolucao, &Q_Item_Gado}) {
    // These handlers hold this and touch sibling members. The members are destroyed one after
    // another once this body ends, and a dataset that closed or changed then could call into a
    // form already half gone, so the events are cut first.
    q->BeforeOpen = q->AfterOpen = q->BeforePost = q->AfterPost = q->AfterInsert = nullptr;
  }
  // The item sources get the same treatment, since a closing dataset notifies its data source.
  for (db::TDataSource* d : {&DS_Item_Saida, &DS_Item_Servico, &DS_Item_Devolucao}) d->OnDataChange = nullptr;
}

void TF_NotasFiscaisDetalhe::FormCreate(ui::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  // Every save of the header runs in a transaction that first checks the
  // invoice's stored state.
  OnCommit = [this](int operacao) {
    // Only operation 0 triggers the check. ConfereSituacao answers by throwing, so a blocked
    // invoice leaves here as an exception and not as a return value that the caller might ignore.
    if (operacao == 0) ConfereSituacao();
  };
  // Owned by this editor, so that none can outlive the datasets it edits.
  F_NotasFiscaisFaturamentoItensDetalhe = CriaEditorItens(EditorItens::faturamento, this);
  F_NotasFiscaisAvulsasItensDetalhe = CriaEditorItens(EditorItens::avulsa, this);
  F_NotasFiscaisDevolucaoItensDetalhe = CriaEditorItens(EditorItens::devolucao, this);
  F_NotasFiscaisGadoItensDetalhe = CriaNotasFiscaisGadoItensDetalhe(*this);
  F_NotasFiscaisTributacaoDetalhe = CriaNotasFiscaisTributacaoDetalhe(*this);
}

void TF_NotasFiscaisDetalhe::FormDestroy(ui::TObject*) {
  // These editors work on this form's datasets, so this must run while those datasets still exist.
  ui::FreeAndNil(F_NotasFiscaisFaturamentoItensDetalhe);
  ui::FreeAndNil(F_NotasFiscaisAvulsasItensDetalhe);
  ui::FreeAndNil(F_NotasFiscaisDevolucaoItensDetalhe);
  ui::FreeAndNil(F_NotasFiscaisGadoItensDetalhe);
  ui::FreeAndNil(F_NotasFiscaisTributacaoDetalhe);
}

// --- show -------------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::AbreNota(db::TQuery& q, const char* parametro) {
  // A query that is already open keeps its old rows, so it is closed before the key changes and
  // then opened afresh. MainTable must stand on the invoice wanted. The parameter name is an
  // argument because the queries do not spell it alike. Q_Desconto_NotaAfterPost uses the same
  // method to refresh the totals.
  q.Close();
  q.ParamByName(parametro).SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  q.Open();
}

void TF_NotasFiscaisDetalhe::FormShow(ui::TObject* Sender) {
  // The steps below depend on each other. Identification fields are opened in step 2, so
  // edtEmpresa is enabled when the base class runs with it as FirstTabField, and they are closed
  // again near the end. Parameters come before the freight list, the calculation method and
  // partner fields before the property rule, and the property's visibility before
  // desabilitaCampos.
  db::TQuery& m = *MainTable;
  DS_MainTable.SetDataSet(&m);
  // Values noted for the previous invoice must go, or Mudou would compare this invoice's codes
  // with those of another one.
  aoEntrar_.clear();
  double empresa = m.FieldByName("CODIGO_EMPRESA").AsFloat();
  // 1
  Q_Parametros.Close();
  // Bound before anything else because Q_ModalidadeFreteBeforeOpen reads this row in step 7.
  Q_Parametros.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
  Q_Parametros.Open();
  // 2
  habilitaCampos();
  // 3
  {
    db::TQuery q;
    Prepara(q, "Q_ArquivoTexto", sql::ArquivoTextoNFe);
    q.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(m.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
    q.Open();
    // A single row is enough: once this query finds one for the invoice, the access key can no
    // longer be typed, and the menu colour shows it. The lock is worked out again at each showing,
    // in both directions.
    bool gerado = !q.IsEmpty();
    edtChaveAcesso->ReadOnly = gerado;
    edtChaveAcesso->Color = gerado ? kClMenu : ui::clWindow;
  }
  // 4
  FirstTabField = edtEmpresa;
  TF_DetailGrid5::FormShow(Sender);
  // 5
  gbObservacaoLivro->SetVisible(true);
  {
    core::Variant metodo = RetornaConfiguracao("calculo_faturamento");
    // A missing setting becomes an empty text, which equals none of the method names: the freight
    // label then reads "Valor Frete" and the property rule takes its branch for methods other than
    // METODO_A. Trimming keeps stray blanks from having the same effect.
    v_calculo_faturamento = metodo.IsNullOrEmpty() ? std::string() : core::Trim(metodo.AsString());
  }
  // Reset at each showing, so that FormClose runs the validation only for tax changes made to this
  // invoice.
  alterou_tributacao = false;
  lblFrete->SetCaption(v_calculo_faturamento == "METODO_C" ? "Base de Cálculo Frete" : "Valor Frete");
  // 6
  std::string origem = m.FieldByName("DESC_ORIGEM").AsString();
  std::string ramo = RetornaRamoAtividade(empresa);
  ui::TTabSheet* itens = nullptr;
  // Any origin other than these two texts, an empty one included, is treated as a return: the
  // partner becomes the supplier. The data field set here is what DoFornecedor tests later, so
  // label, code and name must switch together.
  if (origem == "Avulsa" || origem == "Faturamento") {
    lblParceiro->SetCaption("Cliente");
    edtParceiro->SetDataField("CODIGO_CLIENTE");
    edtNomeParceiro->SetDataField("RAZAO_SOCIAL_CLIENTE");
    itens = origem == "Avulsa" ? tbItensAvulsa : tbItensFaturamento;
  } else {
    lblParceiro->SetCaption("Fornecedor");
    edtParceiro->SetDataField("CODIGO_FORNECEDOR");
    edtNomeParceiro->SetDataField("RAZAO_SOCIAL_FORNECEDOR");
    // A return shows the cattle tab only when the branch is "FRIG" and SITUACAO_DEV is not above
    // zero. For example, "FRIG" with 0 gives tbItensGado, "FRIG" with 1 gives tbItensDevolucao,
    // and "AGRI" gives tbItensDevolucao whatever the value. Units are validated only for
    // tbItensDevolucao.
    if (ramo != "FRIG" || m.FieldByName("SITUACAO_DEV").AsFloat() > 0) {
      validaUnidadeMedida(m.FieldByName("ID_NOTA_DEVOLUCAO").AsFloat());
      itens = tbItensDevolucao;
    } else {
      itens = tbItensGado;
    }
  }
  MostraItens(itens, ramo);
  // The page has to be active before the focus attempts below, since a control on a page that is
  // not shown cannot take the focus.
  PageControl1->SetActivePage(tbCorpo);
  if (DBEdtEspecieRef->CanFocus())
    DBEdtEspecieRef->SetFocus();
  else if (DBEdit27->CanFocus())
    DBEdit27->SetFocus();
  // 7
  Q_ModalidadeFrete.Close();
  // Closed and opened at each showing, because BeforeOpen binds the XML version of the current
  // company and the list left from another invoice may belong to a different version.
  Q_ModalidadeFrete.Open();
  // 8
  AbreNota(Q_Tributacao_Saida, "sequencial_nota_saida");
  AbreNota(Q_Desconto_Nota, "sequencial_nota_saida");
  // Without lines there is nothing to modify, so both the grid and its button are disabled. This
  // is decided once per showing.
  bool descontos = !Q_Desconto_Nota.IsEmpty();
  grdDescontos->SetEnabled(descontos);
  btnModificaDesconto->SetEnabled(descontos);
  // 9
  Q_Totais.Close();
  // The text may change only while the query is closed, hence the Close before it.
  Q_Totais.SQL.Assign(Q_Totais_S_Atualizar.SQL);
  AbreNota(Q_Totais, "sequencial_nota_saida");
  // 10
  auto relacionamento = [&](int tipo) {
    // Each call builds and runs its own query and reports only whether a row exists for this
    // customer and type.
    db::TQuery q;
    Prepara(q, "Q_Relacionamento", sql::RelacionamentoEntidade);
    q.ParamByName("CODIGO_CLIENTE").SetAsFloat(m.FieldByName("CODIGO_CLIENTE").AsFloat());
    q.ParamByName("TIPO").SetAsInteger(tipo);
    q.Open();
    return !q.IsEmpty();
  };
  // Under METODO_A only relationship 9 decides and the branch is ignored. Under any other method,
  // or none, "AGRI" always shows the property, "FRIG" and "SOAP" show it only with relationship 5,
  // and other branches never do. For instance, METODO_C with "SOAP" and relationship 5 shows it
  // and the header grows to 148; the same method with an unlisted branch leaves it at 128. The
  // query runs only where its answer counts.
  bool propriedade = v_calculo_faturamento != "METODO_A"
                         ? (ramo == "AGRI" || ((ramo == "FRIG" || ramo == "SOAP") && relacionamento(5)))
                         : relacionamento(9);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{lblPropriedade, edtPropriedade,
                                                               edtDescricaoPropriedade, b_propriedade})
    c->SetVisible(propriedade);
  Panel_Cabecalho->Height = propriedade ? 148 : 128;
  edtPropriedade->SetEnabled(propriedade);
  b_propriedade->SetEnabled(propriedade);
  // 11
  bool autorizado = Usuario_Autorizado_Alterar_Notas();
  // Typing over the invoice and product totals takes a permission of its own; other users see them
  // disabled and in the menu colour.
  for (ui::TDBEdit* e : {edtValorTotal, edtTotalProdutos}) {
    e->SetEnabled(autorizado);
    e->Color = autorizado ? ui::clWhite : kClMenu;
  }
  // 12
  {
    db::TQuery q;
    Prepara(q, "Q_UtilizaNFe", sql::UtilizaNFe);
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.Open();
    // A company without a row counts as not using NFe, so its tax lines stay open to change. With
    // the flag at 1 all three buttons are disabled, and the grid's double click follows the modify
    // button.
    bool nfe = !q.IsEmpty() && q.FieldByName("UTILIZA_NFE").AsInteger() == 1;
    for (ui::TButton* b : {btnAdicionaTributacao, btnModificaTributacao, btnExcluiTributacao}) b->SetEnabled(!nfe);
  }
  // 13, 14, 15, 16
  validaCategoria();
  // Must come after step 10, because the property edit is closed only if it is visible. The
  // invoice's number, partner, company, state, dates and freight can then be seen but not changed.
  desabilitaCampos();
  valida_cfop = static_cast<int>(m.FieldByName("VALIDA_CFOP").AsInteger());
  AbreNota(Q_NotaSaidaDocumentos, "SEQUENCIAL_NOTA_SAIDA");
}

void TF_NotasFiscaisDetalhe::CamposIdentificacao(bool habilita) {
  ui::TColor cor = habilita ? ui::clWindow : kClMenu;
  Panel_Cabecalho->SetEnabled(habilita);
  // Some of these edits, such as the dates and the freight, sit on tabs outside Panel_Cabecalho,
  // so disabling the panel alone would leave them open. The header edits are also set one by one
  // so that their colour shows the state.
  for (ui::TDBEdit* e : {edtEmissao, edtSaida, edtFrete, edtAliquotaFrete, edtNumero, edtEspecie, edtSerie, edtUF,
                         edtParceiro, edtEmpresa}) {
    e->SetEnabled(habilita);
    e->Color = cor;
  }
  for (ui::TSpeedButton* b : {b_empresa, b_uf, b_parceiro}) b->SetEnabled(habilita);
  // A hidden property is left alone. FormShow has already disabled its edit and button, and
  // enabling them here would undo that.
  if (edtPropriedade->Visible()) {
    edtPropriedade->SetEnabled(habilita);
    edtPropriedade->Color = cor;
    b_propriedade->SetEnabled(habilita);
  }
}

void TF_NotasFiscaisDetalhe::habilitaCampos() { CamposIdentificacao(true); }

void TF_NotasFiscaisDetalhe::desabilitaCampos() { CamposIdentificacao(false); }

void TF_NotasFiscaisDetalhe::validaCategoria() {
  db::TQuery& m = *MainTable;
  db::TQuery q;
  Prepara(q, "Q_Categoria", sql::Categoria);
  q.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO").SetAsFloat(m.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat());
  q.Open();
  // With no category, or an unknown one, each flag reads as 0. The invoice then falls into the
  // last branch below: no reference group, no coupon group and no documents tab.
  auto valor = [&](const char* c) { return q.IsEmpty() ? 0 : static_cast<int>(q.FieldByName(c).AsInteger()); };
  // Hidden first and shown again only in the last branch, so a switch to a complement or coupon
  // category also takes the tab away.
  tbDocumentos->TabVisible = false;
  NFE_transferencia_icms = valor("NOTA_TRANSFERENCIA_ICMS");
  // Clears what belongs to a referenced coupon when the category does not use one, so that hidden
  // data is not saved with the invoice. Fields already null are skipped and so are not written
  // again.
  auto limpaCupom = [&] {
    if (!Editando(m)) m.Edit();
    for (const char* c : {"SEQUENCIAL_PDV", "NUMERO_CUPOM_FISCAL", "DATA_EMISSAO_CUPOM_FISCAL", "CODIGO_PDV",
                          "NOME_PDV"})
      if (!m.FieldByName(c).IsNull()) m.FieldByName(c).Clear();
  };
  // The order is a priority: a category flagged both as complement and as coupon reference is
  // treated as a complement, and its coupon fields are emptied. As DBEdit11Exit calls this too,
  // choosing such a category discards coupon data already typed.
  if (valor("NOTA_COMPLEMENTO") == 1) {
    Height = 701;
    gbNotaReferencia->SetVisible(true);
    gbCupomFiscal->SetVisible(false);
    limpaCupom();
  } else if (valor("CUPOM_FISCAL_REFERENCIADO") == 1) {
    Height = 741;
    gbNotaReferencia->SetVisible(false);
    gbCupomFiscal->SetVisible(true);
  } else {
    Height = 701;
    gbNotaReferencia->SetVisible(false);
    gbCupomFiscal->SetVisible(false);
    limpaCupom();
    tbDocumentos->TabVisible = valor("INFORMAR_REF_NFE") == 1;
  }
  // Runs in every case, so the header row is in edit state when this method returns, even if the
  // flag below needs no change. FormShow therefore leaves the invoice being edited.
  if (!Editando(m)) m.Edit();
  if (m.FieldByName("GERA_ESTORNO_DEB_IND_DEVOLUCAO").AsInteger() != valor("GERA_ESTORNO_DEB_IND_DEVOLUCAO"))
    m.FieldByName("GERA_ESTORNO_DEB_IND_DEVOLUCAO").SetAsInteger(valor("GERA_ESTORNO_DEB_IND_DEVOLUCAO"));
}

void TF_NotasFiscaisDetalhe::Q_ModalidadeFreteBeforeOpen(db::TDataSet&) {
  std::string versao = core::Trim(Q_Parametros.Active() && !Q_Parametros.IsEmpty()
                                      ? Q_Parametros.FieldByName("VERSAO_XML_NFE").AsString()
                                      : std::string());
  // A company without a parameter row, or with a blank version, gets the freight list of "3.10".
  Q_ModalidadeFrete.ParamByName("VERSAO_XML_NFE").SetAsString(versao.empty() ? "3.10" : versao);
}

void TF_NotasFiscaisDetalhe::Q_NotaSaidaDocumentosAfterOpen(db::TDataSet&) {
  if (db::TField* f = Q_NotaSaidaDocumentos.FindField("VALOR_TOTAL")) f->DisplayFormat = "##,###,##0.00";
}

// --- searches ------------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::Pesquisa(const BuscaCodigo& busca) {
  core::Variant v = PesquisaGlobal5().Open(busca.texto(*this), busca.resultado, busca.campo, busca.operador,
                                           pgWordSearch, "");
  // A null result is a cancelled search; returning before Edit keeps the header's state as it was.
  if (v.IsNull()) return;
  ui::TDBEdit* edit = this->*busca.edit;
  db::TQuery& m = *MainTable;
  // The click may arrive without the edit having been entered, so the present value is noted here,
  // before the write. The exit handler called below then sees a difference and fetches the name.
  // Choosing the code that is already there leaves no difference and looks up nothing.
  Lembra(edit);
  if (!Editando(m)) m.Edit();
  m.FieldByName(edit->DataField()).SetValue(v);
  // The handler is called by hand because writing through the dataset does not leave the edit. It
  // is the wrapper set in the constructor, test for change included.
  if (edit->OnExit) edit->OnExit(edit);
}

// This click method and those after it reach the same Pesquisa with the same kBuscas row as the
// handler wired to the button, so a change to a search belongs in the table.
void TF_NotasFiscaisDetalhe::b_empresaClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_empresa)); }

void TF_NotasFiscaisDetalhe::b_ufClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_uf)); }

void TF_NotasFiscaisDetalhe::b_parceiroClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_parceiro)); }

void TF_NotasFiscaisDetalhe::b_propriedadeClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_propriedade)); }

void TF_NotasFiscaisDetalhe::b_categoriaClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_categoria)); }

void TF_NotasFiscaisDetalhe::b_transportadoraClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_transportadora)); }

void TF_NotasFiscaisDetalhe::b_moedaClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_moeda)); }

void TF_NotasFiscaisDetalhe::b_ecfClick(ui::TObject*) { Pesquisa(BuscaDe(&F::b_ecf)); }

namespace {

// Writes `valor` into the row's field when it differs (edit state first).
void Poe(db::TQuery& m, const char* campo, const core::Variant& valor) {
  // Values are compared as text, and null and empty count as the same: a number 5 against the text
  // "5" writes nothing, and neither does null against "". This keeps a lookup that confirms the
  // present name from putting the header into edit state. An empty value is stored as null, not as
  // an empty text.
  db::TField& f = m.FieldByName(campo);
  if (f.Value().IsNullOrEmpty() && valor.IsNullOrEmpty()) return;
  if (!f.Value().IsNullOrEmpty() && !valor.IsNullOrEmpty() && f.AsString() == valor.AsString()) return;
  if (!Editando(m)) m.Edit();
  if (valor.IsNullOrEmpty())
    f.Clear();
  else
    f.SetValue(valor);
}

// The referenced invoice's five fields from a row of its lookup; the search
// hands the date over as text, the typed number as a date.
void CopiaNotaReferencia(db::TQuery& m, const db::TQuery& q, const core::Variant& dataEmissao) {
  // Id and number are written together so that both name the same invoice. Poe skips the fields
  // that already match, such as the number the user has just typed.
  Poe(m, "ESPECIE_REFERENCIADA", q.FieldByName("ESPECIE").Value());
  Poe(m, "SERIE_REFERENCIADA", q.FieldByName("SERIE").Value());
  Poe(m, "NUMERO_NOTA_REFERENCIADA", q.FieldByName("NOTA_SAIDA").Value());
  Poe(m, "ID_NOTA_FISCAL_REFERENCIA", q.FieldByName("ID_NOTA_FISCAL").Value());
  Poe(m, "DATA_EMISSAO_REFERENCIADA", dataEmissao);
}

// The name shown beside a code: `coluna` of the `tabela` row whose `chave`
// equals the code (empty when there is none), written into the row's
// field `campo`.
struct Descricao {
  const char* campo;
  const char* tabela;
  const char* coluna;
  const char* chave;
  const char* seNulo = nullptr;  // written instead of a null name
};

const Descricao kDescricaoCategoria = {.campo = "DESCRICAO_CATEGORIA", .tabela = "KORVA_VEN.Categoria_Pedido",
                                       .coluna = "Descricao", .chave = "Sequencial_Categoria_Pedido"};
const Descricao kDescricaoTransportadora = {.campo = "RAZAO_SOCIAL_TRANSPORTADORA",
                                            .tabela = "KORVA_VEN.Transportadora", .coluna = "Razao_Social",
                                            .chave = "Sequencial_Transportadora"};
const Descricao kDescricaoIndice = {.campo = "DESCRICAO_INDICE", .tabela = "KORVA_FIN.Indice",
                                    .coluna = "Descricao", .chave = "Codigo_Indice"};

// The company's name and the company data the item editors read from the
// row.
const Descricao kDescricoesEmpresa[] = {
    {.campo = "RAZAO_SOCIAL", .tabela = "KORVA_FIS.Empresa", .coluna = "Razao_Social", .chave = "Codigo_Empresa"},
    {.campo = "UF_EMPRESA", .tabela = "KORVA_FIS.Empresa", .coluna = "UF", .chave = "Codigo_Empresa"},
    {.campo = "EXIGE_BENEFICIO_FISCAL_ICMS", .tabela = "KORVA_FIS.Empresa",
     .coluna = "Exige_Beneficio_Fiscal_Icms", .chave = "Codigo_Empresa", .seNulo = "0"},
};
const Descricao kDescricaoEstado = {.campo = "DESCRICAO_UF", .tabela = "KORVA_MAT.Estado", .coluna = "Nome",
                                    .chave = "UF"};
const Descricao kDescricaoCliente = {.campo = "RAZAO_SOCIAL_CLIENTE", .tabela = "KORVA_FIN.Cliente",
                                     .coluna = "Nome", .chave = "Codigo_Cliente"};
const Descricao kDescricaoFornecedor = {.campo = "RAZAO_SOCIAL_FORNECEDOR", .tabela = "KORVA_MAT.Fornecedor",
                                        .coluna = "Nome", .chave = "Codigo_Fornecedor"};
const Descricao kDescricaoPropriedade = {.campo = "DESCRICAO", .tabela = "KORVA_VEN.V_PROPRIEDADE_RURAL",
                                         .coluna = "Descricao", .chave = "Id_Propriedade_Rural"};

// Looks up one name for the code now in the edit's field. With "SP" in edtUF, for example, it
// takes Nome from KORVA_MAT.Estado where UF is "SP" and puts it in DESCRICAO_UF. A code that is
// not found clears the name, unless seNulo gives a replacement: EXIGE_BENEFICIO_FISCAL_ICMS then
// becomes "0".
void Descreve(db::TQuery& m, const ui::TDBEdit& edit, const Descricao& d) {
  core::Variant nome = RetornaValorCampo(d.tabela, d.coluna, d.chave, "", m.FieldByName(edit.DataField()).Value());
  if (nome.IsNull() && d.seNulo) nome = core::Variant(d.seNulo);
  Poe(m, d.campo, nome);
}

}  // namespace

void TF_NotasFiscaisDetalhe::Lembra(const ui::TDBEdit* edit) { aoEntrar_.Lembra(MainTable, edit); }

bool TF_NotasFiscaisDetalhe::Mudou(const ui::TDBEdit* edit) { return aoEntrar_.Mudou(*MainTable, edit); }

void TF_NotasFiscaisDetalhe::edtEmpresaExit(ui::TObject*) {
  // Three separate lookups by the same company code. UF_EMPRESA and the benefit flag have to
  // follow the company along with its name, because the item editors take them from the row.
  for (const Descricao& d : kDescricoesEmpresa) Descreve(*MainTable, *edtEmpresa, d);
}

void TF_NotasFiscaisDetalhe::edtUFExit(ui::TObject*) { Descreve(*MainTable, *edtUF, kDescricaoEstado); }

void TF_NotasFiscaisDetalhe::edtParceiroExit(ui::TObject*) {
  db::TQuery& m = *MainTable;
  const Descricao& d = DoFornecedor(*this) ? kDescricaoFornecedor : kDescricaoCliente;
  Descreve(m, *edtParceiro, d);
  // The list's recipient columns show the same partner.
  Poe(m, "CODIGO_CLIENTE_FORNECEDOR", m.FieldByName(edtParceiro->DataField()).Value());
  // Must follow Descreve, since it copies the name that call has just written; placed earlier it
  // would carry over the previous partner's name.
  Poe(m, "NOME_CLIENTE_FORNECEDOR", m.FieldByName(d.campo).Value());
}

void TF_NotasFiscaisDetalhe::edtPropriedadeExit(ui::TObject*) {
  Descreve(*MainTable, *edtPropriedade, kDescricaoPropriedade);
}

void TF_NotasFiscaisDetalhe::DBEdit11Exit(ui::TObject*) {
  Descreve(*MainTable, *DBEdit11, kDescricaoCategoria);
  // The new category may need another group, tab or window height, and it may clear the coupon
  // fields. validaCategoria reads the code from the row, which already holds the new value at this
  // point.
  validaCategoria();
}

void TF_NotasFiscaisDetalhe::DBEdit12Exit(ui::TObject*) { Descreve(*MainTable, *DBEdit12, kDescricaoTransportadora); }

void TF_NotasFiscaisDetalhe::DBEdit27Exit(ui::TObject*) { Descreve(*MainTable, *DBEdit27, kDescricaoIndice); }

void TF_NotasFiscaisDetalhe::DBEdit8Exit(ui::TObject*) {
  db::TQuery& m = *MainTable;
  // An emptied code also empties the key and the name, so the invoice does not keep pointing at
  // the old equipment.
  if (m.FieldByName("CODIGO_PDV").IsNull()) {
    Poe(m, "SEQUENCIAL_PDV", core::Variant::Null());
    Poe(m, "NOME_PDV", core::Variant::Null());
    return;
  }
  db::TQuery q;
  Prepara(q, "Q_Pdv", sql::Pdv);
  // A point-of-sale code is looked up within the invoice's company, so the same code under another
  // company is not accepted.
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(m.FieldByName("CODIGO_EMPRESA").AsFloat());
  q.ParamByName("CODIGO_PDV").SetAsString(m.FieldByName("CODIGO_PDV").AsString());
  q.Open();
  // An unknown code loses its key and name before the message appears, so the old equipment does
  // not remain behind the new code. EAbort then stops whatever was leaving the edit; by Delphi
  // convention it shows no message of its own, which is why the warning comes first.
  if (q.IsEmpty()) {
    Poe(m, "SEQUENCIAL_PDV", core::Variant::Null());
    Poe(m, "NOME_PDV", core::Variant::Null());
    ui::MessageDlg("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
    if (DBEdit8->CanFocus()) DBEdit8->SetFocus();
    throw core::EAbort();
  }
  Poe(m, "SEQUENCIAL_PDV", q.FieldByName("SEQUENCIAL_PDV").Value());
  Poe(m, "NOME_PDV", q.FieldByName("NOME_PDV").Value());
}

void TF_NotasFiscaisDetalhe::B_Nota_ReferenciaClick(ui::TObject*) {
  db::TQuery& m = *MainTable;
  // The list is emptied before the customer's CGC goes in, so that a value from an earlier search
  // does not widen this one.
  LimpaClausulaIn(0);
  InsereClausulaIn(0, core::Variant(RetornaValorCampo("KORVA_FIN.CLIENTE", "CGC", "CODIGO_CLIENTE", "",
                                                      m.FieldByName("CODIGO_CLIENTE").Value())
                                        .AsString()));
  TF_PesquisaGlobal5& d = PesquisaGlobal5();
  int altura = d.Height, largura = d.Width, caixa = d.Word_Search->Width;
  // The dialog is shared with the other searches, so its size and box width are put back on every
  // way out: a cancelled search, a failed lookup or an exception. The guard must be set after the
  // old values are read and before the new ones are written.
  core::ScopeGuard restaura([&] {
    d.Height = altura;
    d.Width = largura;
    d.Word_Search->Width = caixa;
  });
  d.Height = 513;
  d.Width = 693;
  d.Word_Search->Width = 439;
  d.Position = ui::TPosition::poScreenCenter;
  // Column 8 of the chosen row is the value used below as ID_NOTA_FISCAL, so a change to the
  // columns of this search text must keep it in that place. The search starts on field 3 with
  // operator 2.
  core::Variant id = d.Open(sql::PesquisaNotaReferencia, 8, 3, 2, pgWordSearch, "");
  if (id.IsNull()) return;
  db::TQuery q;
  Prepara(q, "Q_NotaReferencia", sql::NotaReferenciaPorId);
  q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id.AsFloat());
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg("Erro ao buscar dados da nota", ui::TMsgDlgType::mtError, ui::mbOK);
    if (DBEdtNotaRef->CanFocus()) DBEdtNotaRef->SetFocus();
    return;
  }
  CopiaNotaReferencia(m, q, core::Variant(q.FieldByName("DATA_EMISSAO").AsString()));
}

void TF_NotasFiscaisDetalhe::DBEdtNotaRefExit(ui::TObject*) {
  db::TQuery& m = *MainTable;
  // Clearing the number drops the id and the date but keeps species and series, which are needed
  // to look up the next number typed.
  if (m.FieldByName("NUMERO_NOTA_REFERENCIADA").IsNull()) {
    Poe(m, "ID_NOTA_FISCAL_REFERENCIA", core::Variant::Null());
    Poe(m, "DATA_EMISSAO_REFERENCIADA", core::Variant::Null());
    return;
  }
  // A number alone does not identify an invoice: the lookup also goes by species, series and
  // company. While either of the first two is missing, it is not tried.
  if (m.FieldByName("ESPECIE_REFERENCIADA").IsNull() || m.FieldByName("SERIE_REFERENCIADA").IsNull()) return;
  db::TQuery q;
  Prepara(q, "Q_NotaReferencia", sql::NotaReferenciaPorNumero);
  q.ParamByName("NOTA_SAIDA").SetAsFloat(m.FieldByName("NUMERO_NOTA_REFERENCIADA").AsFloat());
  q.ParamByName("ESPECIE").SetAsString(m.FieldByName("ESPECIE_REFERENCIADA").AsString());
  q.ParamByName("SERIE").SetAsFloat(m.FieldByName("SERIE_REFERENCIADA").AsFloat());
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(m.FieldByName("CODIGO_EMPRESA").AsFloat());
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg("Nota de Referência não encontrada!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    if (DBEdtNotaRef->CanFocus()) DBEdtNotaRef->SetFocus();
    return;
  }
  CopiaNotaReferencia(m, q, q.FieldByName("DATA_EMISSAO").Value());
}

// --- save and close ----------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::ConfereSituacao() {
  db::TQuery q;
  Prepara(q, "Q_Situacao", sql::SituacaoNota);
  q.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  q.Open();
  // The state is read again from the database because the row on screen may be older than a change
  // made elsewhere. An invoice not found there, such as one not yet stored, passes.
  if (q.IsEmpty() || SituacaoEditavel(q.FieldByName("SITUACAO").Value())) return;
  // The message prefers the description the user sees on screen and falls back to the stored
  // letter, so the quotes are not left empty when the row carries no description.
  std::string descricao = MainTable->FieldByName("DESC_SITUACAO").AsString();
  if (descricao.empty()) descricao = q.FieldByName("SITUACAO").AsString();
  throw core::Exception(std::string(kNotaNaoEditavel) + "\"" + descricao + "\".");
}

void TF_NotasFiscaisDetalhe::B_GravaClick(ui::TObject* Sender) {
  // The base handler is reached with the row in edit state, so Save also goes through its full
  // course for a header that was only being browsed.
  if (!Editando(*MainTable)) MainTable->Edit();
  TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_NotasFiscaisDetalhe::GravaCabecalhoAntes(bool tambemInsercao) {
  db::TQuery& m = *MainTable;
  // Stores the header before work on its lines, then returns to edit state so the user can carry
  // on. In browse state nothing is pending and nothing happens; a header being inserted is saved
  // only when the caller asks for it. If the save throws, as it does for an invoice that can no
  // longer change, the caller's next step is not reached.
  if (m.State() == db::TDataSetState::dsEdit || (tambemInsercao && m.State() == db::TDataSetState::dsInsert)) {
    Grava();
    m.Edit();
  }
}

void TF_NotasFiscaisDetalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  TF_DetailGrid5::FormClose(Sender, Action);
  // The base class may refuse to close; the form then stays open, and the work below must wait for
  // the close that succeeds.
  if (Action == ui::TCloseAction::caNone) return;
  if (Q_Desconto_Nota.Active() && Editando(Q_Desconto_Nota)) {
    // A discount line still being typed is not lost on closing. This Post runs both discount
    // handlers, which set the type and write the line to the database, and the header is saved
    // after it.
    Q_Desconto_Nota.Post();
    if (!Editando(*MainTable)) MainTable->Edit();
    Grava();
  }
  // Comes last, so the validation sees the discount and header changes already written.
  if (alterou_tributacao) {
    db::TQuery q;
    Prepara(q, "Q_ValidarNota", sql::ValidarNota);
    q.ParamByName("SEQUENCIAL_NOTA").SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
    q.ExecSQL();
  }
}

// --- totals, discounts, tax lines -------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::btnModificaDescontoClick(ui::TObject*) {
  // Saves the header only when it is being edited; unlike the tax buttons, it leaves a header
  // being inserted alone. The focus moves to the grid before the line goes into edit state, so
  // typing lands in that line.
  if (MainTable->State() == db::TDataSetState::dsEdit) {
    Grava();
    MainTable->Edit();
  }
  if (grdDescontos->CanFocus()) grdDescontos->SetFocus();
  Q_Desconto_Nota.Edit();
}

void TF_NotasFiscaisDetalhe::grdDescontosKeyPress(ui::TObject*, char32_t& Key) {
  // Only the first column, "Tipo", is chosen by letter; percentage and value take their keys as
  // usual.
  if (grdDescontos->SelectedIndex() != 0) return;
  // Lower-case letters become capitals by taking away 32: p is 112 and gives 80, the P of the
  // table.
  char32_t tecla = Key >= U'a' && Key <= U'z' ? Key - 32 : Key;
  // The key is swallowed before the search, so a letter without a type does nothing and free text
  // does not enter the column. An s, for example, matches no row, since Suframa has no key.
  Key = 0;
  for (const TipoDesconto& t : kTiposDesconto)
    if (t.tecla != 0 && t.tecla == tecla) {
      if (!Editando(Q_Desconto_Nota)) Q_Desconto_Nota.Edit();
      Q_Desconto_Nota.FieldByName("DESCRICAO_TIPO").SetAsString(t.descricao);
    }
}

void TF_NotasFiscaisDetalhe::Q_Desconto_NotaBeforePost(db::TDataSet&) {
  // Every shown description maps back to its own type, so that a Suframa or
  // waived-ICMS line posted again keeps its type.
  std::string descricao = Q_Desconto_Nota.FieldByName("DESCRICAO_TIPO").AsString();
  // A description that matches no row of the table, an empty one included, is stored as "TR".
  std::string tipo = "TR";
  for (const TipoDesconto& t : kTiposDesconto)
    if (descricao == t.descricao) tipo = t.tipo;
  Q_Desconto_Nota.FieldByName("TIPO").SetAsString(tipo);
}

void TF_NotasFiscaisDetalhe::Q_Desconto_NotaAfterPost(db::TDataSet&) {
  // The change is written at once, in a transaction of its own when none
  // runs, so that it is never confirmed without reaching the database.
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  // A transaction already running belongs to whoever started it and is neither confirmed nor
  // undone here. When this method is the first, it starts, confirms and rolls back its own.
  bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    Q_Desconto_Nota.ApplyUpdates();
    if (propria) banco.Commit();
  } catch (...) {
    if (propria) banco.Rollback();
    // After a failure the line goes back into edit state, so the user can correct it, and the
    // exception goes on to the caller.
    Q_Desconto_Nota.Edit();
    throw;
  }
  // The cached change is dropped only once the database has accepted it. Done earlier, a failed
  // write would leave nothing to apply again.
  Q_Desconto_Nota.CommitUpdates();
  // The discount total follows the stored lines.
  AbreNota(Q_Totais, "sequencial_nota_saida");
}

void TF_NotasFiscaisDetalhe::btnAdicionaTributacaoClick(ui::TObject*) {
  if (grdTributacao->CanFocus()) grdTributacao->SetFocus();
  // A tax line refers to the invoice's key, so a header still being inserted has to be stored
  // first.
  GravaCabecalhoAntes(true);
    // The insertion fires Q_Tributacao_SaidaAfterInsert, which fills in the key and the starting
    // values.
    F_NotasFiscaisTributacaoDetalhe->NovoRegistro(Q_Tributacao_Saida);
}

void TF_NotasFiscaisDetalhe::btnModificaTributacaoClick(ui::TObject*) {
  GravaCabecalhoAntes(true);
    F_NotasFiscaisTributacaoDetalhe->AlteraRegistro(Q_Tributacao_Saida);
}

void TF_NotasFiscaisDetalhe::btnExcluiTributacaoClick(ui::TObject*) {
  GravaCabecalhoAntes(true);
    F_NotasFiscaisTributacaoDetalhe->ExcluiRegistro(Q_Tributacao_Saida, true, 0);
}

void TF_NotasFiscaisDetalhe::Q_Tributacao_SaidaAfterInsert(db::TDataSet&) {
  db::TQuery& t = Q_Tributacao_Saida;
  // The key is taken when the line is created, not when it is stored, so a cancelled line leaves a
  // gap in the sequence. Nothing may rely on these numbers being consecutive.
  t.FieldByName("SEQUENCIAL_TRIBUTACAO_SAIDA").SetAsFloat(ProximoValorSequencia("KORVA_FIS.sq_tributacao_saida"));
  t.FieldByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  // Code 1 becomes "Tributado" when the line is posted. Together with the zero amounts below, a
  // new line starts with these fields filled rather than null.
  t.FieldByName("CODIGO_TIPO_TRIBUTACAO").SetAsInteger(1);
  for (const char* c : {"BASE_CALCULO", "ALIQUOTA", "IMPOSTO_DEBITADO"}) t.FieldByName(c).SetAsFloat(0);
}

void TF_NotasFiscaisDetalhe::Q_Tributacao_SaidaBeforePost(db::TDataSet&) {
  db::TQuery& t = Q_Tributacao_Saida;
  static const char* const kTipos[] = {"Tributado", "Isentas", "Outras", "Diferença"};
  int64_t codigo = t.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger();
  // Codes count from 1 and the array from 0, so code 3 takes kTipos[2], "Outras". The range test
  // guards the index; a code outside 1 to 4 leaves the text as it was.
  if (codigo >= 1 && codigo <= 4) t.FieldByName("TIPO_TRIBUTACAO").SetAsString(kTipos[codigo - 1]);
  db::TQuery q;
  Prepara(q, "Q_TipoImposto", sql::TipoImpostoSaida);
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(MainTable->FieldByName("CODIGO_EMPRESA").AsFloat());
  q.ParamByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(t.FieldByName("CODIGO_TIPO_IMPOSTO").AsFloat());
  q.Open();
  // The tax type must exist for the invoice's company. EAbort thrown from BeforePost cancels the
  // post, so the line stays in edit state with what was typed and can be corrected.
  if (q.IsEmpty()) {
    ui::MessageDlg("Tipo imposto inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
    throw core::EAbort();
  }
}

}  // namespace nf::notas
