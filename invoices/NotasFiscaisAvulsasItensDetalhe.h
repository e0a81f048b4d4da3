// TF_NotasFiscaisAvulsasItensDetalhe ("Detalhes Item Saída - Serviços"):
// the modal editor of one item of a manual invoice, the current row of the
// header editor's Q_Item_Servico, edited in place: every data control is
// bound to the header editor's DS_Item_Servico, and the save is the base
// editor's Grava on that dataset (whose before- and after-post checks
// belong to the header editor).
//
// The item's kind, product, description, quantities, prices, discounts and
// IPI are shown and never change here; the user edits the CFOP, the NCM,
// the ICMS (situation, rate, reduction, deferral, relief, monophasic
// amounts), ST, PIS/COFINS, DIFAL and the other taxes (INSS, IRRF, ISS).
//
// The form state (the V_ and old_ fields) is rebuilt by every show and
// follows the user's entries; the "Anterior" texts hold a situation as it
// was when its edit was entered, and the situation exits act only on a
// change. The computations are those of invoices/CalculosItemAvulsa.h and
// the shared ones the billing item editor uses.
//
// The header editor creates it, owns it and must outlive it.
#pragma once
#include <string>

#include "invoices/CalculosItemAvulsa.h"
#include "invoices/EdicaoCampos.h"
#include "invoices/EditorItensNota.h"
#include "invoices/RadioGrupoDados.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

class TF_NotasFiscaisDetalhe;

class TF_NotasFiscaisAvulsasItensDetalhe : public TF_EditorItensNota {
public:
  TF_NotasFiscaisAvulsasItensDetalhe(ui::TComponent* owner, TF_NotasFiscaisDetalhe& cabecalho);
  std::string className() const override { return "TF_NotasFiscaisAvulsasItensDetalhe"; }

  // --- datasets ----------------------------------------------------------------------------------
  db::TQuery Q_Entidade;
  db::TQuery qryDief;
  db::TDataSource dsDief;

  // --- controls ----------------------------------------------------------------------------------
  ui::TPanel* Panel_Produto;
  TDBRadioGroup* rgTipo;  // "Produto" P, "Serviço" S, "Matéria - Prima" M
  ui::TLabel* lblCodigo;  // the kind's caption over the code
  ui::TDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit10, *DBEdit11, *DBEdit12;
  ui::TDBMemo* DBMemo1;  // the description
  ui::TSpeedButton *b_produto, *b_unidade;
  ui::TDBText *DBText1, *DBText2, *DBText5, *DBText6;

  ui::TDBEdit* DBEdit5;  // CFOP
  ui::TSpeedButton* SpeedButton1;
  ui::TDBText* DBText3;  // the CFOP's name
  ui::TDBEdit* DBEdit7;  // NCM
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
  ui::TDBEdit *DBEdit22, *DBEdit41, *DBEdit42, *DBEdit23;
  TDBRadioGroup* cxDBRadioGroup1;
  ui::TDBLookupComboBox* lkpcb_Dief;
  // "IPI"
  ui::TDBEdit *DBEdit48, *DBEdit37, *DBEdit38, *DBEdit39;
  ui::TSpeedButton* SpeedButton4;
  ui::TDBText* DBText16;
  // "PIS/COFINS"
  ui::TDBEdit *DBEdit29, *DBEdit31, *DBEdit32, *DBEdit33, *DBEdit6, *DBEdit35, *DBEdit36, *edtNaturezaReceita;
  ui::TSpeedButton *b_situacao_pis, *btnNaturezaReceita;
  ui::TDBText *DBText17, *DBText18;
  // "Outros Impostos"
  ui::TGroupBox* gbOutros;
  ui::TDBEdit *DBEditINSS, *DBEditIRRF, *DBEditISS;
  // "DIFAL"
  ui::TDBEdit *DB_BaseCalcUFTermino, *Db_AliquotaUFTermino, *DB_ValorICMSInicio, *DB_AliquotaReducaoUFTermino,
      *DB_ValorICMSTermino, *DB_PercentualCombatePobreza, *DB_ValorCombatePobreza, *DB_PercentualPartilha,
      *DB_AliquotaInterEstadual;
  ui::TButton* btnCalculoDifal1;

  // --- public members --------------------------------------------------------------------------------
  double vicmsDiferidoGrupoICMS = 0;
  void configurarDief(const std::string& p_operacao, const std::string& p_localOperacao,
                      double p_valorImposto) override;

  // --- handlers ---------------------------------------------------------------------------------------
  void FormShow(ui::TObject* Sender) override;
  void DBEdit5Exit(ui::TObject* Sender);
  void DBEdit5KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void SpeedButton1Click(ui::TObject* Sender);
  void DBEdit47Enter(ui::TObject* Sender);
  void DBEdit47Exit(ui::TObject* Sender);
  void DBEdit47KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_situacaoClick(ui::TObject* Sender);
  void DBEdit29Enter(ui::TObject* Sender);
  void DBEdit29Exit(ui::TObject* Sender);
  void DBEdit29KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_situacao_pisClick(ui::TObject* Sender);
  void DBEdit19Exit(ui::TObject* Sender);
  void DBEdit21Exit(ui::TObject* Sender);
  void DBEditdiferidoExit(ui::TObject* Sender);
  void DBEdit30Enter(ui::TObject* Sender);
  void DBEdit30Exit(ui::TObject* Sender);
  void edtAliquotaDesoneracaoEnter(ui::TObject* Sender);
  void edtAliquotaDesoneracaoExit(ui::TObject* Sender);
  void DBEdit41Exit(ui::TObject* Sender);
  void BEdt_adRemICMSRetenEnter(ui::TObject* Sender);
  void BEdt_adRemICMSRetenExit(ui::TObject* Sender);
  void Edt_adRemICMSRetEnter(ui::TObject* Sender);
  void Edt_adRemICMSRetExit(ui::TObject* Sender);
  void DBEdit31Exit(ui::TObject* Sender);
  void DBEdit32Exit(ui::TObject* Sender);
  void DBEdit6Exit(ui::TObject* Sender);
  void DBEdit35Exit(ui::TObject* Sender);
  void edtNaturezaReceitaExit(ui::TObject* Sender);
  void edtNaturezaReceitaKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void btnNaturezaReceitaClick(ui::TObject* Sender);
  void TabDIFALShow(ui::TObject* Sender);
  void btnCalculoDifal1Click(ui::TObject* Sender);

  // --- routines --------------------------------------------------------------------------------------
  void verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                         const std::string& situacao_pis);
  void exitProduto(bool exit);
  void ValidaSituacaoMonofasica();
  void calculaICMS();
  double BaseDesoneracao();
  void CalculaDesoneracao();
  void CarregaBeneficioFiscal();
  bool EmpresaPossuiBeneficio(const std::string& situacao, double empresa);
  void habilitarDIFAL();
  std::string FormaDifalConsumidorFinal();
  void CalcularDIFAL();
  void ExibeTributacaoMonofasica(bool Value);
  void HabilitaCamposMonofasicos(const std::string& sufixo);
  void CarregaAliquotasMonofasicas();
  void CalculaICMSMonofasico();
  double QuantidadeUnidadeTributavel(double sequencialProduto);

protected:
  TF_NotasFiscaisDetalhe& cabecalho_;

  // --- form state ---------------------------------------------------------------------------------------
  std::string situacaoTributariaICMSAnterior, situacaoTributariaIPIAnterior, situacaoTributariaPISCOFINSAnterior;
  int V_PossuiResolucaoSefaz_33 = 0;
  int V_CodigoTipoTributacao = 0, V_Diferimento = 0, V_CodigoTipoReducao = 0;
  double V_AliquotaBeneficioFiscal = 0, V_ReducaoBeneficioFiscal = 0;
  std::string V_CodigoSituacaoTributaria;
  std::string V_CodigoAjusteIcmsDesonerado;
  double old_aliquota_desoneracao = 0, old_reducao_base_icms = 0, Old_BaseCalculoICMS = 0, old_adRemICMSReten = 0,
         old_adRemICMSRet = 0;
  double V_AliquotaAdRemICMS = 0, V_AliquotaReducaoAdRemICMS = 0, V_AliquotaAdRemICMSRetencao = 0,
         V_AliquotaICMSDiferido = 0, V_AliquotaDestino = 0, V_AliquotaAdRemICMSRetidoAnteriormente = 0,
         V_IndiceMistura = 0;
  int V_MotivoReducaoAdRem = 0;
  bool V_SituacaoTributariaIcmsOrigemMonofasica = false;

  // The invoice: the header editor's list row.
  db::TQuery& Nota() const;
  db::TQuery& Item() const { return *MainTable; }

private:
  db::TDataSource* ds_;
  void DefineControles();
  void ReiniciaEstado();
  void MostraTipo();
  void Escreve(const std::vector<calculo::Atribuicao>& atribuicoes);
  void Escolhe(ui::TDBEdit* edit, const core::Variant& valor);
  void ValorPisCofins(const char* base, const char* aliquota, const char* valor, bool saiDaBase);
  std::string UfClienteFornecedor();
  bool Produto() const;
  bool RoteiaMonofasico() const;
  void LegendasIcms();
};

// The manual item editor of `owner`, which must be the header editor (the
// creator invoices/Vizinhos.h installs); owned by it.
TF_EditorItensNota* CriaNotasFiscaisAvulsasItensDetalhe(ui::TComponent* owner);

}  // namespace nf::notas
