// TF_NotasFiscaisDevolucaoItensDetalhe ("Detalhes Itens Devolução -
// Faturamento"): the modal editor of one item of a return invoice, the
// current row of the header editor's Q_Item_Devolucao, edited in place:
// every data control is bound to the header editor's DS_Item_Devolucao, and
// the save is the base editor's Grava on that dataset (whose before- and
// after-post work belongs to the header editor).
//
// What was returned (material, warehouse, units, quantities, prices, the
// entry invoice) is only shown; the user corrects the CFOP, the NCM, the
// ICMS (situation, rate, reduction, deferral, the ICMS highlighted on the
// note), ST, PIS/COFINS and the DIEF operation, and computes the entry DIFAL
// on its page. A supplier with a court injunction has the ICMS taken out of
// the PIS/COFINS bases. The invoice is the header editor's list row.
//
// The header editor creates it, owns it, sets Gera_Estorno_Debito_Indevido_Devolucao
// before each opening and must outlive it.
#pragma once
#include <string>

#include "invoices/CalculosItemTributos.h"
#include "invoices/EdicaoCampos.h"
#include "invoices/EditorItensNota.h"
#include "invoices/RadioGrupoDados.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

class TF_NotasFiscaisDetalhe;

class TF_NotasFiscaisDevolucaoItensDetalhe : public TF_EditorItensNota {
public:
  TF_NotasFiscaisDevolucaoItensDetalhe(ui::TComponent* owner, TF_NotasFiscaisDetalhe& cabecalho);
  std::string className() const override { return "TF_NotasFiscaisDevolucaoItensDetalhe"; }

  db::TQuery qryDief;
  db::TDataSource dsDief;

  // --- controls ----------------------------------------------------------------------------------
  ui::TPanel* Panel_Material;
  ui::TDBEdit *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit7, *DBEdit8, *DBEdit9;
  ui::TDBText *DBText2, *DBText3, *DBText4, *DBText5;  // material, unit, total, warehouse
  ui::TGroupBox* gbTributacao;                         // "Tributação"
  ui::TDBEdit *DBEdit15, *DBEdit1;                     // CFOP, NCM
  ui::TSpeedButton* b_natureza;
  ui::TDBText* DBText1;  // the CFOP's name
  ui::TPageControl* PageControl3;
  ui::TTabSheet *TabICMS, *TabICMSST, *TabIPI, *TabPISCOFINS, *TabDIFAL;
  // "ICMS"
  ui::TDBEdit *DBEdit25, *DBEdit19, *DBEdit21, *DBEdit30, *DBEdit20, *DBEditdiferido, *Edt_ValorIcmsDestacadoNfe;
  ui::TSpeedButton* b_situacao_ICMS;
  ui::TDBText* DBText15;
  TDBRadioGroup* cxDBRadioGroup2;
  ui::TDBCheckBox* chkGeraEstornoDebitoIndevido;
  // "ICMS ST"
  TDBRadioGroup* cxDBRadioGroup1;
  ui::TDBEdit *DBEdit22, *DBEdit41, *DBEdit23;
  ui::TDBLookupComboBox* lkpcb_Dief;
  // "IPI"
  ui::TDBEdit *DBEdit48, *DBEdit37, *DBEdit38, *DBEdit39;
  ui::TDBText* DBText16;
  // "PIS/COFINS"
  ui::TDBEdit *DBEdit29, *DBEdit31, *DBEdit32, *DBEdit33, *DBEdit6, *DBEdit35, *DBEdit36;
  ui::TSpeedButton* b_situacao_pis;
  ui::TDBText* DBText17;
  // "DIFAL"
  ui::TDBEdit *edtDifaBaseCalcUFTermino, *edtDifaAliquotaUFTermino, *edtDifaAliquotaInterEstadual,
      *edtDifaAliquotaReducaoUFTermino, *edtDifaPercentualPartilha, *edtDifaPercentualCombatePobreza,
      *edtDifaValorIcmsInicio, *edtDifaValorIcmsTermino, *edtDifaValorCombatePobreza;
  ui::TButton* btnCalculoDifal;

  // --- public members ----------------------------------------------------------------------------
  // The invoice's GERA_ESTORNO_DEB_IND_DEVOLUCAO, set by the header editor
  // before each opening: above 0 shows the reversal check box.
  double Gera_Estorno_Debito_Indevido_Devolucao = 0;
  void configurarDief(const std::string& p_operacao, const std::string& p_localOperacao,
                      double p_valorImposto) override;

  // --- handlers ----------------------------------------------------------------------------------
  void FormShow(ui::TObject* Sender) override;
  void DBEdit15Exit(ui::TObject* Sender);
  void DBEdit15KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_naturezaClick(ui::TObject* Sender);
  void DBEdit25Enter(ui::TObject* Sender);
  void DBEdit25Exit(ui::TObject* Sender);
  void DBEdit25KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_situacao_ICMSClick(ui::TObject* Sender);
  void DBEdit21Exit(ui::TObject* Sender);
  void DBEdit30Exit(ui::TObject* Sender);
  void Edt_ValorIcmsDestacadoNfeEnter(ui::TObject* Sender);
  void Edt_ValorIcmsDestacadoNfeExit(ui::TObject* Sender);
  void DBEdit41Exit(ui::TObject* Sender);
  void DBEdit29Enter(ui::TObject* Sender);
  void DBEdit29Exit(ui::TObject* Sender);
  void DBEdit29KeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void b_situacao_pisClick(ui::TObject* Sender);
  void DBEdit31Exit(ui::TObject* Sender);
  void DBEdit32Exit(ui::TObject* Sender);
  void DBEdit6Exit(ui::TObject* Sender);
  void DBEdit35Exit(ui::TObject* Sender);
  void edtDifaValorCombatePobrezaExit(ui::TObject* Sender);
  void btnCalculoDifalClick(ui::TObject* Sender);
  void TabDIFALShow(ui::TObject* Sender);

  // --- routines ----------------------------------------------------------------------------------
  void verifica_situacao(const std::string& icms, const std::string& ipi, const std::string& cofins,
                         const std::string& pis);
  void calculaICMS();
  void habilitarIcmsDestacado(int tipo);
  void atualizarIcmsDestacado();
  int possuiLiminarExcluirIcmsBasePis(double fornecedor);
  void calcularBasePisCofinsLiminar();
  void habilitarDIFAL();
  void CalcularDIFAL();

protected:
  TF_NotasFiscaisDetalhe& cabecalho_;

  // --- form state --------------------------------------------------------------------------------
  std::string situacaoTributariaICMSAnterior, situacaoTributariaPISCOFINSAnterior;
  double Valor_Icms_Destacado_Nfe_Old = 0, Valor_Icms_Destacado_Nfe_New = 0;
  int V_CodigoTipoTributacao = 0;

  db::TQuery& Nota() const;
  db::TQuery& Item() const { return *MainTable; }

private:
  db::TDataSource* ds_;
  void DefineControles();
  void Escreve(const calculo::Atribuicoes& atribuicoes);
  void VerificaSituacaoDaLinha();
  std::string UfClienteFornecedor();
  void Escolhe(ui::TDBEdit* edit, const core::Variant& valor);
  void ValorPisCofins(const char* base, const char* aliquota, const char* valor, bool saiDaBase);
  bool FornecedorComLiminar();
};

// The return item editor of `owner`, which must be the header editor (the
// creator invoices/Vizinhos.h installs); owned by it.
TF_EditorItensNota* CriaNotasFiscaisDevolucaoItensDetalhe(ui::TComponent* owner);

}  // namespace nf::notas
