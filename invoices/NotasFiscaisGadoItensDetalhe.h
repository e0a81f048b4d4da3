// TF_NotasFiscaisGadoItensDetalhe ("Detalhes Item"): the modal editor of one
// item of a cattle return, the current row of the header editor's
// Q_Item_Gado. It only alters rows: description, unit, quantity and unit
// value (the last two only for a user allowed to change invoice values),
// the ICMS and IPI situations, and the CFOP of the service item that
// mirrors the cattle item. The save is the base editor's; the header
// editor's after-post copies the row into that service item.
//
// The header editor creates it, owns it and must outlive it.
#pragma once
#include <map>
#include <string>

#include "invoices/EdicaoCampos.h"
#include "forms/DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::notas {

class TF_NotasFiscaisDetalhe;

class TF_NotasFiscaisGadoItensDetalhe : public TF_DetailGrid5 {
public:
  TF_NotasFiscaisGadoItensDetalhe(ui::TComponent* owner, TF_NotasFiscaisDetalhe& cabecalho);
  std::string className() const override { return "TF_NotasFiscaisGadoItensDetalhe"; }

  db::TQuery Q_UF;

  ui::TDBEdit *DBEdit4, *DBEdit11, *edtUnidade, *DBEdit5, *DBEdit3, *edtValorTotal, *edtNotaEntrada, *DBEdit25,
      *edtDescricaoIcms, *DBEdit1, *edtDescricaoIpi, *DBEdit2, *edtDescricaoNatureza;
  ui::TSpeedButton *b_unidade, *b_situacao_ICMS, *b_situacao_IPI, *SpeedButton1;

  void FormShow(ui::TObject* Sender) override;
  void DBEdit11Exit(ui::TObject* Sender);
  void b_unidadeClick(ui::TObject* Sender);
  void TotalExit(ui::TObject* Sender);
  void DBEdit25Exit(ui::TObject* Sender);
  void b_situacao_ICMSClick(ui::TObject* Sender);
  void DBEdit1Exit(ui::TObject* Sender);
  void b_situacao_IPIClick(ui::TObject* Sender);
  void DBEdit2Exit(ui::TObject* Sender);
  void SpeedButton1Click(ui::TObject* Sender);

private:
  TF_NotasFiscaisDetalhe& cabecalho_;
  db::TDataSource* ds_;
  // The field values of the edits when entered; exit handlers act only on
  // a change.
  ValoresAoEntrar aoEntrar_;
  void Lembra(const ui::TDBEdit* edit);
  bool Mudou(const ui::TDBEdit* edit);
  void Escolhe(ui::TDBEdit* edit, const core::Variant& valor);
  std::string UfCliente();
};

// The cattle item editor of `cabecalho`, owned by it.
TF_NotasFiscaisGadoItensDetalhe* CriaNotasFiscaisGadoItensDetalhe(TF_NotasFiscaisDetalhe& cabecalho);

}  // namespace nf::notas
