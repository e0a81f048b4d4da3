// The item editors' shared field exits.
#include "invoices/SaidasCamposItem.h"

#include <optional>
#include <string>

#include "invoices/CalculosItemTributos.h"
#include "invoices/EdicaoCampos.h"
#include "invoices/NotasFiscaisFaturamentoItensSql.h"
#include "runtime/ConsultasLocais.h"

namespace nf::notas::saidas {

using consulta::Numero;
using consulta::Texto;

// Recalculates an item's dependent columns when the user leaves a field. Each routine first checks
// that the row is being edited, then reads its columns by name, takes the result from the
// calculation unit or a lookup query, and writes it to the same row. The row and, for ad rem
// rates, the two remembered values belong to the caller.
void AdRem(db::TQuery& item, const char* campoAliquota, const char* campoQuantidade, const char* campoValor,
           double& anterior, double& lembrada) {
  double adRem = Numero(item, campoAliquota);
  if (adRem == anterior || !Editando(item)) return;
  item.FieldByName(campoValor).SetAsFloat(calculo::ValorAdRem(adRem, Numero(item, campoQuantidade)));
  if (adRem > 0)
    anterior = lembrada = adRem;
  else
    anterior = 0;
}

// True tells that the row was in edit, even when the calculation gave no value and nothing was
// written.
bool ValorPisCofins(db::TQuery& item, const char* base, const char* aliquota, const char* valor, bool saiDaBase) {
  if (!Editando(item)) return false;
  if (std::optional<double> v = calculo::ValorPisCofins(Numero(item, base), Numero(item, aliquota), saiDaBase))
    item.FieldByName(valor).SetAsFloat(*v);
  return true;
}

void NaturezaReceita(db::TQuery& item) {
  if (!Editando(item)) return;
  std::string codigo = Texto(item, "CODIGO_NATUREZA_RECEITA");
  // Id, code and description go together, so an unknown code does not stay beside an older id.
  auto limpa = [&] {
    for (const char* c : {"ID_NATUREZA_RECEITA_PIS_COFINS", "CODIGO_NATUREZA_RECEITA", "DESCRICAO_NATUREZA_RECEITA_PC"})
      item.FieldByName(c).Clear();
  };
  if (codigo.empty()) {
    limpa();
    return;
  }
  db::TQuery q;
  consulta::Prepara(q, "Q_NaturezaReceita", sql::faturamento::NaturezaReceita);
  q.ParamByName("CODIGO_SITUACAO_PIS_COFINS").SetAsString(Texto(item, "SITUACAO_TRIBUTARIA_PIS"));
  q.ParamByName("CODIGO_NATUREZA_RECEITA").SetAsString(codigo);
  q.Open();
  if (q.IsEmpty()) {
    limpa();
    return;
  }
  item.FieldByName("ID_NATUREZA_RECEITA_PIS_COFINS").SetValue(q.FieldByName("ID_NATUREZA_RECEITA_PIS_COFINS").Value());
  item.FieldByName("DESCRICAO_NATUREZA_RECEITA_PC").SetValue(q.FieldByName("DESCRICAO").Value());
}

}  // namespace nf::notas::saidas
