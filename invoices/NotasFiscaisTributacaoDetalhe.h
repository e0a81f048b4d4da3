// TF_NotasFiscaisTributacaoDetalhe ("Detalhe Tributação de Impostos"): the
// modal editor of one tax line of the invoice, the current row of the
// header editor's Q_Tributacao_Saida: CFOP, tax, taxation kind, base, rate,
// amount, corresponding ICMS rate and a remark. Adding, altering and
// deleting are the base editor's entry operations, called by the header
// editor; the header editor gives new lines their defaults and checks the
// tax on post. A save that finds changes marks the header editor's
// alterou_tributacao, so that it validates the invoice when it closes.
//
// The header editor creates it, owns it and must outlive it.
#pragma once
#include <map>
#include <string>

#include "invoices/EdicaoCampos.h"
#include "forms/DetailGrid5.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

class TF_NotasFiscaisDetalhe;

// The taxation kinds of the radio group, by item: the caption and the
// stored CODIGO_TIPO_TRIBUTACAO. A stored 4 ("Diferença") selects none.
struct TipoTributacao {
  const char* legenda;
  int codigo;
};
inline constexpr TipoTributacao kTiposTributacao[] = {
    {.legenda = "Tributado", .codigo = 1},
    {.legenda = "Isentas", .codigo = 2},
    {.legenda = "Outras", .codigo = 3},
    {.legenda = "Substituição Tributária", .codigo = 5},
};

class TF_NotasFiscaisTributacaoDetalhe : public TF_DetailGrid5 {
public:
  TF_NotasFiscaisTributacaoDetalhe(ui::TComponent* owner, TF_NotasFiscaisDetalhe& cabecalho);
  std::string className() const override { return "TF_NotasFiscaisTributacaoDetalhe"; }

  ui::TDBEdit *DBEdit1, *edtNome, *DBEdit3, *edtDescricaoImposto, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7;
  ui::TDBMemo* DBMemo1;
  ui::TSpeedButton *btnNatureza, *b_imposto;
  ui::TRadioGroup* AdrockDBRadioGroup2;
  ui::TLabel* Label4;
  // Whether the item "Substituição Tributária" can be chosen (only for
  // ICMS or a line without a tax).
  bool SubstituicaoHabilitada = true;

  void HabilitaDesabilita();
  void FormShow(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void DBEdit1Exit(ui::TObject* Sender);
  void btnNaturezaClick(ui::TObject* Sender);
  void DBEdit3Exit(ui::TObject* Sender);
  void b_impostoClick(ui::TObject* Sender);
  void AdrockDBRadioGroup2Click(ui::TObject* Sender);
  void DBEdit5Change(ui::TObject* Sender);

private:
  TF_NotasFiscaisDetalhe& cabecalho_;
  ui::TFieldDataLink tipoLink_;  // the radio group's field
  ValoresAoEntrar aoEntrar_;
  void Lembra(const ui::TDBEdit* edit);
  bool Mudou(const ui::TDBEdit* edit);
  void Escolhe(ui::TDBEdit* edit, const core::Variant& valor);
  void MostraTipo();           // the radio group follows the row
  void EscolheItem(int item);  // the radio group's choice, as a click makes it
};

// The tax-line editor of `cabecalho`, owned by it.
TF_NotasFiscaisTributacaoDetalhe* CriaNotasFiscaisTributacaoDetalhe(TF_NotasFiscaisDetalhe& cabecalho);

}  // namespace nf::notas
