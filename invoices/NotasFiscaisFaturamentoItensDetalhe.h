// TF_NotasFiscaisFaturamentoItensDetalhe ("Detalhes Item Saída - Faturamento"):
// the modal editor of one product item of a billing invoice, the current
// row of the header editor's Q_Item_Saida, edited in place: every data
// control is bound to the header editor's DS_Item_Saida, and the save is the
// base editor's Grava on that dataset (whose before- and after-post work
// belongs to the header editor).
//
// The product, quantities and prices are shown for information; the user
// changes the CFOP and the taxes: ICMS (situation, rate, reduction,
// deferral, relief, monophasic amounts), ICMS ST (with and without credit,
// the DIEF operation), PIS/COFINS and DIFAL. The invoice is the header
// editor's list row (cabecalho.MainTable).
//
// Form state (the V_ and old_ fields below) is rebuilt by every show and
// follows the user's entries; the three "Anterior" texts hold a situation
// as it was when its edit was entered, and the situation exits act only on
// a change.
//
// The ICMS relief, DIFAL, monophasic fuel and PIS/COFINS routines read the
// row, hand it to the computations of invoices/CalculosItemTributos.h and
// write their columns back (NotasFiscaisFaturamentoItensCalculos.cpp).
//
// The header editor creates it, owns it and must outlive it.
#pragma once
#include <string>

#include "invoices/CalculosItemFaturamento.h"
#include "invoices/EdicaoCampos.h"
#include "invoices/EditorItensNota.h"
#include "invoices/RadioGrupoDados.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

class TF_NotasFiscaisDetalhe;

class TF_NotasFiscaisFaturamentoItensDetalhe : public TF_EditorItensNota {
public:
  TF_NotasFiscaisFaturamentoItensDetalhe(ui::TComponent* owner, TF_NotasFiscaisDetalhe& cabecalho);
  std::string className() const override { return "TF_NotasFiscaisFaturamentoItensDetalhe"; }

  // --- datasets ----------------------------------------------------------------------------------
  db::TQuery Q_Item_Lote;
  db::TUpdateSQL UPD_Item_Lote;
  db::TDataSource DS_Item_Lote;
  db::TQuery Q_UF;
  db::TQuery Q_Formato;
  db::TDataSource DS_Formato;
  db::TQuery qryDief;
  db::TDataSource dsDief;
  db::TQuery Q_Entidade;

  // --- controls ----------------------------------------------------------------------------------
  ui::TPanel* Panel_Produto;
  ui::TDBEdit *DBEdit1, *DBEdit3, *DBEdit4, *DBEdit2, *DBEdit7;
  ui::TSpeedButton* b_produto;
  TDBRadioGroup* AdrockDBRadioGroup1;
  ui::TDBText *DBText1, *DBText2, *DBText5;

  ui::TGroupBox* gbTributacao;  // "Tributação"
  ui::TDBEdit* DBEdit5;
  ui::TSpeedButton* SpeedButton1;
  ui::TDBText* DBText3;  // the CFOP's name
  ui::TPageControl* PageControl3;
  ui::TTabSheet *TabICMS, *TabICMSST, *TabIPI, *TabPISCOFINS, *TabDIFAL;
  // "ICMS"
  ui::TDBEdit *DBEdit47, *DBEdit19, *DBEdit21, *DBEdit30, *DBEdit20, *DBEditdiferido, *edtAliquotaDesoneracao,
      *edtValorDesoneracao;
  ui::TSpeedButton* b_situacao;
  ui::TDBText* DBText15;  // the situation's description
  ui::TLabel *Label30, *Label34, *Label27, *Label28;
  TDBRadioGroup* cxDBRadioGroup2;
  ui::TPanel* Pn_TributacaoMonofasica;
  ui::TDBEdit *BEdt_qBCMonoReten, *BEdt_adRemICMSReten, *Edt_vICMSMonoReten, *Edt_qBCMonoRet, *Edt_adRemICMSRet,
      *Edt_vICMSMonoRet;
  // "ICMS ST"
  ui::TGroupBox* gbComCredito;  // "Aproveitamento de Crédito"
  ui::TDBEdit *DBEdit22, *DBEdit41, *DBEdit42, *DBEdit23, *EdtAnulacao;
  TDBRadioGroup* cxDBRadioGroup1;
  ui::TGroupBox* gbSemCredito;  // "Sem Aproveitamento de Crédito"
  ui::TDBLookupComboBox* DBLKFormato;
  ui::TDBEdit *DBEBaseCalculo, *DBEAliquota, *DBEAliqReducao, *DBEValor;
  ui::TDBLookupComboBox* lkpcb_Dief;
  // "IPI"
  ui::TDBEdit *DBEdit48, *DBEdit37, *DBEdit38, *DBEdit39;
  ui::TSpeedButton* SpeedButton4;
  ui::TDBText* DBText16;
  // "PIS/COFINS"
  ui::TDBEdit *DBEdit29, *DBEdit31, *DBEdit32, *DBEdit33, *DBEdit6, *DBEdit35, *DBEdit36, *edtNaturezaReceita;
  ui::TSpeedButton *b_situacao_pis, *btnNaturezaReceita;
  ui::TDBText *DBText17, *DBText18;
  // "DIFAL"
  ui::TDBEdit *DB_BaseCalcUFTermino, *Db_AliquotaUFTermino, *DB_ValorICMSInicio, *DB_AliquotaReducaoUFTermino,
      *DB_ValorICMSTermino, *DB_PercentualCombatePobreza, *DB_ValorCombatePobreza, *DB_PercentualPartilha,
      *DB_AliquotaInterEstadual;
  ui::TButton* btnCalculoDifal1;

  // --- public members --------------------------------------------------------------------------------
  // The deferral percentage of the product's ICMS group, proposed for an
  // empty deferral.
  double vicmsDiferidoGrupoICMS = 0;
  void configurarDief(const std::string& p_operacao, const std::string& p_localOperacao,
                      double p_valorImposto) override;

  // --- handlers ---------------------------------------------------------------------------------------
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void DBEdit1Exit(ui::TObject* Sender);
  void DBEdit1KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_produtoClick(ui::TObject* Sender);
  void DBEdit3Exit(ui::TObject* Sender);
  void DBEdit4Exit(ui::TObject* Sender);
  void DBEdit2Exit(ui::TObject* Sender);
  void DBEdit5Exit(ui::TObject* Sender);
  void DBEdit5KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void SpeedButton1Click(ui::TObject* Sender);
  // tax situations
  void DBEdit47Enter(ui::TObject* Sender);
  void DBEdit47Exit(ui::TObject* Sender);
  void DBEdit47KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_situacaoClick(ui::TObject* Sender);
  void DBEdit48Enter(ui::TObject* Sender);
  void DBEdit48Exit(ui::TObject* Sender);
  void DBEdit48KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void SpeedButton4Click(ui::TObject* Sender);
  void DBEdit29Enter(ui::TObject* Sender);
  void DBEdit29Exit(ui::TObject* Sender);
  void DBEdit29KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_situacao_pisClick(ui::TObject* Sender);
  // ICMS and ST
  void DBEdit19Exit(ui::TObject* Sender);
  void DBEdit21Exit(ui::TObject* Sender);
  void DBEditdiferidoExit(ui::TObject* Sender);
  void DBEdit30Enter(ui::TObject* Sender);
  void DBEdit30Exit(ui::TObject* Sender);
  void DBEdit41Exit(ui::TObject* Sender);
  // batches
  void Q_Item_LoteNewRecord(db::TDataSet& DataSet);
  void Q_Item_LoteBeforePost(db::TDataSet& DataSet);
  void Q_Item_LoteAfterPost(db::TDataSet& DataSet);

  // --- routines --------------------------------------------------------------------------------------
  void existeProduto(bool produto);
  void Valor_Total();
  double QuantidadeUnidadeTributavel(double sequencialProduto);
  void verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                         const std::string& situacao_cofins, const std::string& situacao_pis);
  void HabilitaGruposST(const std::string& situacao);
  void HabilitaEdicoesGrupo(ui::TGroupBox* grupo, bool habilita);
  void ValidaSituacaoMonofasica();
  void calculaICMS();
  void Verifica_Pesagens();

  // --- relief, DIFAL, monophasic fuel, PIS/COFINS ---------------------------------------------------
  // Virtual so that a test can watch the order the editor runs them in.
  virtual void CalculaDesoneracao();
  virtual void CarregaBeneficioFiscal();
  bool EmpresaPossuiBeneficio(const std::string& situacao, double empresa);
  virtual void habilitarDIFAL();
  std::string FormaDifalConsumidorFinal();
  void CalcularDIFAL();
  virtual void ExibeTributacaoMonofasica(bool Value);
  void HabilitaCamposMonofasicos(const std::string& sufixo);
  virtual void CarregaAliquotasMonofasicas();
  virtual void CalculaICMSMonofasico();
  virtual void edtAliquotaDesoneracaoEnter(ui::TObject* Sender);
  virtual void edtAliquotaDesoneracaoExit(ui::TObject* Sender);
  virtual void BEdt_adRemICMSRetenEnter(ui::TObject* Sender);
  virtual void BEdt_adRemICMSRetenExit(ui::TObject* Sender);
  virtual void Edt_adRemICMSRetEnter(ui::TObject* Sender);
  virtual void Edt_adRemICMSRetExit(ui::TObject* Sender);
  virtual void DBEdit31Exit(ui::TObject* Sender);
  virtual void DBEdit32Exit(ui::TObject* Sender);
  virtual void DBEdit6Exit(ui::TObject* Sender);
  virtual void DBEdit35Exit(ui::TObject* Sender);
  virtual void edtNaturezaReceitaExit(ui::TObject* Sender);
  virtual void edtNaturezaReceitaKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  virtual void btnNaturezaReceitaClick(ui::TObject* Sender);
  virtual void btnCalculoDifal1Click(ui::TObject* Sender);

protected:
  TF_NotasFiscaisDetalhe& cabecalho_;

  // --- form state ---------------------------------------------------------------------------------------
  std::string situacaoTributariaICMSAnterior, situacaoTributariaIPIAnterior, situacaoTributariaPISCOFINSAnterior;
  int V_PossuiResolucaoSefaz_33 = 0;
  int V_CodigoTipoTributacao = 0, V_Diferimento = 0, V_CodigoTipoReducao = 0;
  double V_AliquotaBeneficioFiscal = 0, V_ReducaoBeneficioFiscal = 0;
  std::string V_CodigoSituacaoTributaria;
  std::string V_CodigoAjusteIcmsDesonerado;
  double old_aliquota_desoneracao = 0, old_aliquota_reducao = 0;
  double V_AliquotaAdRemICMS = 0, V_AliquotaReducaoAdRemICMS = 0, V_AliquotaAdRemICMSRetencao = 0,
         V_AliquotaICMSDiferido = 0, V_AliquotaDestino = 0, V_AliquotaAdRemICMSRetidoAnteriormente = 0,
         V_IndiceMistura = 0;
  int V_MotivoReducaoAdRem = 9;
  double Old_BaseCalculoICMS = 0, old_adRemICMSReten = 0, old_adRemICMSRet = 0;
  bool V_SituacaoTributariaIcmsOrigemMonofasica = false;

  // The invoice: the header editor's list row.
  db::TQuery& Nota() const;
  db::TQuery& Item() const { return *MainTable; }

private:
  db::TDataSource* ds_;
  void DefineControles();
  void ReiniciaEstado();
  void Escreve(const std::vector<calculo::Atribuicao>& atribuicoes);
  void ValorPisCofins(const char* base, const char* aliquota, const char* valor, bool saiDaBase);
  std::string UfClienteFornecedor();
  void Escolhe(ui::TDBEdit* edit, const core::Variant& valor);
  bool RoteiaMonofasico() const;
  void LegendasIcms();
};

// The billing item editor of `owner`, which must be the header editor (the
// creator invoices/Vizinhos.h installs); owned by it.
TF_EditorItensNota* CriaNotasFiscaisFaturamentoItensDetalhe(ui::TComponent* owner);

}  // namespace nf::notas
