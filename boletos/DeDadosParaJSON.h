// The dataset-to-JSON mapping of the boleto-registration documents: which
// column of the caller's dataset becomes which member, and as what kind of
// JSON value. The registration client walks a mapping list and turns the
// current row of its dataset into one JSON object (LinhaParaJSON).
//
// The module's two lists (MapeamentoBoleto for the boleto document,
// MapeamentoImpressao for the print request) are filled once by the load
// routine (RegistraMapeamentosJSON, boletos/Registro.h) and freed, items
// first, when the module is unloaded; nothing changes them in between.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Json.h"

namespace db {
class TDataSet;
}

namespace nf::boletos {

// Members keep the order in which the list adds them.
using TObjetoJSON = nlohmann::ordered_json;

enum TJSONTipoCampo : int {
  tpString = 0,
  tpNumeric = 1,
  tpInteger = 2,
  tpBoolean = 3,
  tpDate = 4,
  tpDateTime = 5,
  tpMoney = 6,
};

// One mapping item. NomeColunaDataSet may be empty: the member is then always
// written with its kind's default.
class TDeDadosParaJSON {
public:
  TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
      : NomeColunaDataSet(std::move(ANomeColunaDataSet)),
        NomeColunaAPI(std::move(ANomeColunaAPI)),
        TipoDoCampoJSON(ATipoDoCampoJSon) {}

  std::string NomeColunaDataSet;
  std::string NomeColunaAPI;
  TJSONTipoCampo TipoDoCampoJSON;
};

// A mapping list: entries keyed by the item's dataset column, each owning
// its item (freed with the list).
class TListaMapeamento {
public:
  void Add(std::unique_ptr<TDeDadosParaJSON> item);
  int Count() const { return static_cast<int>(itens_.size()); }
  const std::string& Chave(int i) const { return itens_.at(i)->NomeColunaDataSet; }
  const TDeDadosParaJSON& Item(int i) const { return *itens_.at(i); }
  // The first entry keyed `chave` (letter case ignored); -1 when none.
  int IndexOf(const std::string& chave) const;

private:
  std::vector<std::unique_ptr<TDeDadosParaJSON>> itens_;
};

// Which document a row becomes; the two differ in how they write numbers.
enum class TDocumentoJSON {
  Boleto,     // floating-point numbers as local text; money allowed
  Impressao,  // floating-point numbers as JSON numbers; money adds nothing
};

// The current row of `dados` as one JSON object: one member per item, in
// list order. A column the dataset lacks gives its kind's default (empty
// text, false, null, or 0). Values that do not convert to the item's kind
// (a text read as an integer, say) raise the conversion's error.
TObjetoJSON LinhaParaJSON(const db::TDataSet& dados, const TListaMapeamento& lista, TDocumentoJSON documento);

// The module's lists. Reading one before the load routine filled it is a
// fault of the program (core::EInternalError).
const TListaMapeamento& MapeamentoBoleto();
const TListaMapeamento& MapeamentoImpressao();

// Fills both lists when they are not filled yet (the load routine's call).
void CriaMapeamentosJSON();

}  // namespace nf::boletos
