// TF_NotasFiscaisDetalhe ("Detalhes Nota Fiscal"): the modal editor of the
// invoice browser's current row. The browser creates one instance at its
// show and opens it with AlteraRegistro on its own list, so the header
// edits write into the list row and the save goes through the list's
// cached updates (post, apply, commit in one transaction).
//
// Besides the header it shows the invoice's items (the tab chosen by the
// origin), transport, totals, discounts and tax lines, and the documents
// it refers to, and carries the routines the item editors call on it
// (rounding, the ICMS of an item, the tax summary, the NCM and unit checks,
// the revenue-nature rule and the right to change totals).
//
// Saves refuse an invoice whose stored state is issued, cancelled or denied
// (kNotaNaoEditavel); a changed discount line is written at once in a
// transaction of its own; the save writes only rows the user changed (the
// browser keeps its history marks out of the pending changes).
//
// The identification fields (company, state, partner, rural property) have
// searches too, reachable only while habilitaCampos holds: the show
// disables them again before the user works. The partner search follows the
// header's partner (the supplier on a return), and the rural properties
// offered are those owned by that partner's entity.
#pragma once
#include <map>
#include <string>

#include "invoices/EdicaoCampos.h"
#include "invoices/EditorItensNota.h"
#include "forms/DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"

namespace nf::notas {

struct BuscaCodigo;
class TF_NotasFiscaisGadoItensDetalhe;
class TF_NotasFiscaisTributacaoDetalhe;

// Start of the refusal of a save of an invoice in a state that cannot
// change; the state's description follows.
inline constexpr const char* kNotaNaoEditavel = "A nota fiscal não pode ser alterada na situação ";

class TF_NotasFiscaisDetalhe : public TF_DetailGrid5 {
public:
  explicit TF_NotasFiscaisDetalhe(ui::TComponent* owner);
  ~TF_NotasFiscaisDetalhe() override;
  std::string className() const override { return "TF_NotasFiscaisDetalhe"; }

  // --- fields --------------------------------------------------------------------------------
  std::string v_calculo_faturamento;
  bool alterou_tributacao = false;
  int valida_cfop = 0;
  double NFE_transferencia_icms = 0;

  // --- datasets (sources after their queries) --------------------------------------------------
  db::TDataSource DS_MainTable;  // the list row being edited
  db::TQuery Q_Parametros;
  db::TQuery Q_Tributacao_Saida;
  db::TUpdateSQL updtTributacao_Saida;
  db::TDataSource DS_Tributacao_Saida;
  db::TQuery Q_Desconto_Nota;
  db::TUpdateSQL Upd_Desconto_Nota;
  db::TDataSource DS_Desconto_Nota;
  db::TQuery Q_Totais;
  db::TQuery Q_Totais_S_Atualizar;
  db::TDataSource DS_Totais;
  db::TQuery Q_ModalidadeFrete;
  db::TDataSource DS_ModalidadeFrete;
  db::TQuery Q_NotaSaidaDocumentos;
  db::TDataSource DS_NotaSaidaDocumentos;
  db::TQuery QValidarUNMedida;
  db::TStoredProc SP_CalculoIcms;
  // items (NotasFiscaisItens.cpp)
  db::TQuery Q_Item_Saida;
  db::TUpdateSQL Upd_Item_Saida;
  db::TDataSource DS_Item_Saida;
  db::TQuery Q_Item_Saida_MetodoC;  // holds only the alternative text of Q_Item_Saida
  db::TQuery Q_Item_Servico;
  db::TUpdateSQL Upd_Item_Servico;
  db::TDataSource DS_Item_Servico;
  db::TQuery Q_Item_Devolucao;
  db::TUpdateSQL Upd_Item_Devolucao;
  db::TDataSource DS_Item_Devolucao;
  db::TQuery Q_Item_Gado;
  db::TUpdateSQL Upd_Item_Gado;
  db::TDataSource DS_Item_Gado;
  db::TQuery Q_UF;

  // --- header -------------------------------------------------------------------------------------
  ui::TPanel* Panel_Cabecalho;
  ui::TPanel* Panel_Linhas;
  ui::TLabel* lblParceiro;
  ui::TDBEdit *edtNumero, *edtEspecie, *edtSerie, *edtParceiro, *edtNomeParceiro, *edtEmpresa, *edtRazaoSocial,
      *edtUF, *edtDescricaoUF, *edtSituacao, *edtPropriedade, *edtDescricaoPropriedade, *DBEdit11,
      *edtDescricaoCategoria, *edtChaveAcesso;
  ui::TSpeedButton *b_empresa, *b_uf, *b_parceiro, *b_propriedade, *b_categoria;
  ui::TLabel* lblPropriedade;
  ui::TGroupBox* gbSituacao;

  // --- pages ----------------------------------------------------------------------------------------
  ui::TPageControl* PageControl1;
  ui::TTabSheet *tbCorpo, *tbItensFaturamento, *tbItensAvulsa, *tbItensDevolucao, *tbItensGado, *tbTransporte,
      *tbValores, *tbDocumentos;
  // "Corpo da Nota"
  ui::TGroupBox *gbNotaReferencia, *gbCupomFiscal, *gbVolumes, *gbObservacaoLivro;
  ui::TDBEdit *DBEdtEspecieRef, *DBEdtSerieRef, *DBEdtNotaRef, *DBEdtDataRef, *DBEdit8, *edtNomePdv,
      *edtNumeroCupom, *edtDataCupom, *DBEdit27, *edtDescricaoIndice, *edtEmissao, *edtSaida, *edtSeloNumero,
      *edtSeloDigito, *edtSeloSerie, *edtEspecieVolumes, *edtQuantidadeVolumes, *edtPesoBruto, *edtPesoLiquido,
      *edtDespesas, *edtMarca, *edtObservacaoLivro;
  ui::TDBMemo *memoObservacaoCorpo, *memoObservacoes;
  ui::TSpeedButton *B_Nota_Referencia, *b_ecf, *b_moeda;
  // item tabs: their grids, "&Modifica" buttons and popups, and "Total Produtos"
  ui::TDBGrid *grdItensFaturamento, *grdItensAvulsa, *grdItensDevolucao, *grdItensGado;
  ui::TButton *B_Modifica, *b_modifica_item, *b_modifica_item_devolucao, *b_modifica_item_gado;
  ui::TPopupMenu *PopupItensFaturamento, *PopupItensAvulsa, *PopupItensDevolucao, *PopupItensGado;
  ui::TDBText *txtTotalFaturamento, *txtTotalAvulsa, *txtTotalDevolucao, *txtTotalGado;
  // "Trans&porte"
  ui::TDBEdit *DBEdit12, *edtRazaoTransportadora, *edtFrete, *edtAliquotaFrete, *edtValorIcmsFrete, *edtPlaca,
      *edtUFPlaca;
  ui::TLabel* lblFrete;
  ui::TSpeedButton* b_transportadora;
  ui::TDBLookupComboBox* cbModalidadeFrete;
  // "&Valores"
  ui::TGroupBox *gbTotais, *gbDescontos, *gbTributacao;
  ui::TDBEdit *edtTotalProdutos, *edtValorIpi, *edtValorTotal;
  ui::TDBText* txtTotalDescontos;
  ui::TButton* btnAtualizar;
  ui::TDBGrid* grdDescontos;
  ui::TButton* btnModificaDesconto;
  ui::TPopupMenu* PopupDescontos;
  ui::TMenuItem *AdicionaDesconto1, *ModificaDesconto1, *ExcluiDesconto1;
  ui::TDBGrid* grdTributacao;
  ui::TButton *btnModificaTributacao, *btnAdicionaTributacao, *btnExcluiTributacao, *btnReprocessar;
  // "Documentos Referenciados"
  ui::TDBGrid* grdDocumentos;

  // The sub-editors, created with this editor and freed with it. The
  // billing, manual and return item editors are reached through
  // invoices/Vizinhos.h and are nullptr while none is installed.
  TF_EditorItensNota* F_NotasFiscaisFaturamentoItensDetalhe = nullptr;
  TF_EditorItensNota* F_NotasFiscaisAvulsasItensDetalhe = nullptr;
  TF_EditorItensNota* F_NotasFiscaisDevolucaoItensDetalhe = nullptr;
  TF_NotasFiscaisGadoItensDetalhe* F_NotasFiscaisGadoItensDetalhe = nullptr;
  TF_NotasFiscaisTributacaoDetalhe* F_NotasFiscaisTributacaoDetalhe = nullptr;

  // --- handlers -------------------------------------------------------------------------------------
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void FormDestroy(ui::TObject* Sender);
  void B_GravaClick(ui::TObject* Sender) override;
  void b_empresaClick(ui::TObject* Sender);
  void edtEmpresaExit(ui::TObject* Sender);
  void b_ufClick(ui::TObject* Sender);
  void edtUFExit(ui::TObject* Sender);
  void b_parceiroClick(ui::TObject* Sender);
  void edtParceiroExit(ui::TObject* Sender);
  void b_propriedadeClick(ui::TObject* Sender);
  void edtPropriedadeExit(ui::TObject* Sender);
  void b_categoriaClick(ui::TObject* Sender);
  void DBEdit11Exit(ui::TObject* Sender);
  void b_transportadoraClick(ui::TObject* Sender);
  void DBEdit12Exit(ui::TObject* Sender);
  void b_moedaClick(ui::TObject* Sender);
  void DBEdit27Exit(ui::TObject* Sender);
  void b_ecfClick(ui::TObject* Sender);
  void DBEdit8Exit(ui::TObject* Sender);
  void B_Nota_ReferenciaClick(ui::TObject* Sender);
  void DBEdtNotaRefExit(ui::TObject* Sender);
  void Q_ModalidadeFreteBeforeOpen(db::TDataSet& DataSet);
  void Q_NotaSaidaDocumentosAfterOpen(db::TDataSet& DataSet);
  // totals, discounts, tax lines
  void btnModificaDescontoClick(ui::TObject* Sender);
  void grdDescontosKeyPress(ui::TObject* Sender, char32_t& Key);
  void Q_Desconto_NotaBeforePost(db::TDataSet& DataSet);
  void Q_Desconto_NotaAfterPost(db::TDataSet& DataSet);
  void btnAdicionaTributacaoClick(ui::TObject* Sender);
  void btnModificaTributacaoClick(ui::TObject* Sender);
  void btnExcluiTributacaoClick(ui::TObject* Sender);
  void Q_Tributacao_SaidaAfterInsert(db::TDataSet& DataSet);
  void Q_Tributacao_SaidaBeforePost(db::TDataSet& DataSet);
  // items
  void B_ModificaClick(ui::TObject* Sender);
  void b_modifica_itemClick(ui::TObject* Sender);
  void b_modifica_item_devolucaoClick(ui::TObject* Sender);
  void b_modifica_item_gadoClick(ui::TObject* Sender);
  void Q_Item_SaidaBeforePost(db::TDataSet& DataSet);
  void Q_Item_SaidaAfterPost(db::TDataSet& DataSet);
  void Q_Item_ServicoBeforePost(db::TDataSet& DataSet);
  void Q_Item_ServicoAfterPost(db::TDataSet& DataSet);
  void Q_Item_DevolucaoBeforePost(db::TDataSet& DataSet);
  void Q_Item_DevolucaoAfterPost(db::TDataSet& DataSet);
  void Q_Item_GadoAfterPost(db::TDataSet& DataSet);

  // --- published -------------------------------------------------------------------------------------
  void habilitaCampos();
  void desabilitaCampos();
  void validaCategoria();

  // --- routines the item editors call ------------------------------------------------------------------
  double ArredondaValores(double Vr, uint8_t Casas);
  void CalculoIcms(double p_descontos, double p_valor_mercadoria, double p_total_produtos,
                   double p_despesas_acessorias_nota, double p_valor_frete, double p_valor_ipi,
                   double p_tipo_tributacao_icms, bool p_atualiza_base, bool p_atualiza_valor_imposto,
                   double& p_aliquota_icms, double& p_reducao_icms, double& p_base_calculo_icms,
                   double& p_valor_desconto, double& p_despesas_acessorias_item, double& p_valor_icms_nfe);
  void GerarTributacao(double sequencial_nota, const std::string& tipo_nota, double sequencial_nota_saida,
                       double codigo_empresa);
  void validaNCM(const std::string& NCM);
  void validaUnidadeMedida(double ID_NOTA_DEVOLUCAO);
  std::string obrigaNaturezaReceitaNTributada(const std::string& codigoSituacaoPisCofins);
  bool Usuario_Autorizado_Alterar_Notas();

private:
  void CamposIdentificacao(bool habilita);
  void Pesquisa(const BuscaCodigo& busca);
  // The field values of the code edits when entered; their exit handlers
  // act only on a change.
  ValoresAoEntrar aoEntrar_;
  void Lembra(const ui::TDBEdit* edit);
  bool Mudou(const ui::TDBEdit* edit);
  void GravaCabecalhoAntes(bool tambemInsercao);
  void ConfereSituacao();
  void AbreNota(db::TQuery& q, const char* parametro);
  // items (NotasFiscaisItens.cpp)
  void CriaItens();
  void MostraItens(ui::TTabSheet* aba, const std::string& ramo);
  void RecalculaPesos();
  void MostraPesosRecalculados();
};

// The editor the browser installs (see invoices/Vizinhos.h).
TF_DetailGrid5* CriaNotasFiscaisDetalhe(ui::TComponent* owner);

}  // namespace nf::notas
