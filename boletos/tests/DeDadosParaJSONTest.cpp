// A dataset row as a boleto-registration document: each value kind under the
// module's pt-BR settings, the defaults of absent columns, the two documents'
// differences, the lists the load routine fills, and the text functions used
// on the service's texts.
#include <gtest/gtest.h>

#include <memory>

#include "boletos/DeDadosParaJSON.h"
#include "boletos/FMXUtils.h"
#include "boletos/tests/BoletosFixture.h"
#include "platform/core/DateTime.h"

using namespace nf::boletos;
using boletostest::Coluna;
using boletostest::NovaLinha;
using db::TFieldType;

namespace {

// Adds the day number and the fraction of a day into one date-time value. With the time left out
// the fraction is zero, so Data(2024, 8, 30) is midnight.
core::Variant Data(int a, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0) {
  return core::Variant::FromDate(core::EncodeDate(a, m, d) + core::EncodeTime(h, n, s, z));
}

// A mapping of one entry, from `coluna` to the member "m". The default "C" is also the column name
// the kind tests give their rows, so the two must change together. The list takes ownership of the
// entry.
TListaMapeamento Lista(TJSONTipoCampo tipo, const std::string& coluna = "C") {
  TListaMapeamento l;
  l.Add(std::make_unique<TDeDadosParaJSON>(coluna, "m", tipo));
  return l;
}

// The member "m" as JSON text, or "<ausente>" when the row wrote none.
std::string Membro(const db::TDataSet& ds, TJSONTipoCampo tipo, TDocumentoJSON doc) {
  // Asks whether the member exists before reading it, because a member written as null dumps as
  // "null" and must stay distinct from one that was not written.
  TObjetoJSON o = LinhaParaJSON(ds, Lista(tipo), doc);
  return o.contains("m") ? o["m"].dump() : "<ausente>";
}

// Runs one value through one mapping per case, so a failure points at a single kind, column type
// and document. The same input may differ by document: 12.5 from a float column is the text "12,5"
// in Boleto and the number 12.5 in Impressao, while an integer 7 is a bare number in both. A
// column type the kind does not accept leaves the member out, as tpNumeric does with a string
// column holding "12".
TEST(DeDadosParaJSON, EachKindFromEachColumnTypeInTheLocalFormat) {
  using D = TDocumentoJSON;
  struct Caso {
    TJSONTipoCampo tipo;
    TFieldType coluna;
    core::Variant valor;
    D documento;
    const char* esperado;
  } casos[] = {
      {tpString, TFieldType::ftFloat, 1234.5, D::Boleto, R"("1234,5")"},
      {tpString, TFieldType::ftDateTime, Data(2024, 8, 30), D::Boleto, R"("30/08/2024")"},
      {tpString, TFieldType::ftString, "ÁGUA Árvore água Ágil", D::Boleto, R"("AGUA Arvore água Agil")"},
      {tpString, TFieldType::ftString, core::Variant::Null(), D::Boleto, R"("")"},
      {tpNumeric, TFieldType::ftFloat, 12.5, D::Boleto, R"("12,5")"},
      {tpNumeric, TFieldType::ftFloat, 12.5, D::Impressao, "12.5"},
      {tpNumeric, TFieldType::ftInteger, 7, D::Boleto, "7"},
      {tpNumeric, TFieldType::ftInteger, 7, D::Impressao, "7"},
      {tpNumeric, TFieldType::ftString, "12", D::Boleto, "<ausente>"},
      {tpNumeric, TFieldType::ftDateTime, Data(2024, 8, 30), D::Impressao, "<ausente>"},
      {tpInteger, TFieldType::ftFloat, 3.0, D::Impressao, "3"},
      {tpInteger, TFieldType::ftString, "42", D::Boleto, "42"},
      {tpBoolean, TFieldType::ftInteger, 1, D::Boleto, "true"},
      {tpBoolean, TFieldType::ftBoolean, false, D::Boleto, "false"},
      {tpDate, TFieldType::ftDateTime, Data(2024, 8, 30, 15, 4, 5, 123), D::Boleto, R"("30-08-2024")"},
      {tpDate, TFieldType::ftDateTime, core::Variant::Null(), D::Boleto, "null"},
      {tpDateTime, TFieldType::ftDateTime, Data(2024, 8, 30, 15, 4, 5, 123), D::Impressao,
       R"("30-08-2024T15:04:05.123")"},
      {tpDateTime, TFieldType::ftString, "   ", D::Boleto, "null"},
      {tpMoney, TFieldType::ftFloat, 1234.5, D::Boleto, R"("1.234,50")"},
      {tpMoney, TFieldType::ftFloat, 1234567.891, D::Boleto, R"("1.234.567,89")"},
      {tpMoney, TFieldType::ftFloat, core::Variant::Null(), D::Boleto, R"("0,00")"},
      {tpMoney, TFieldType::ftFloat, 1234.5, D::Impressao, "<ausente>"},
  };
  for (const Caso& c : casos) {
    // The row is built anew with the case's declared column type, since the result depends on that
    // type and not only on the value: "42" in a string column still gives the integer 42.
    std::unique_ptr<db::TDataSet> ds(NovaLinha({{Coluna{"C", c.coluna}, c.valor}}));
    EXPECT_EQ(Membro(*ds, c.tipo, c.documento), c.esperado)
        << "tipo " << c.tipo << ", coluna " << db::FieldTypeName(c.coluna) << ", valor " << c.valor.DebugString();
  }
}

// An absent column is not the same as a null one. For tpMoney in Boleto a null value gives the
// text "0,00", while a missing column gives the bare number 0; in Impressao the money member is
// left out either way.
TEST(DeDadosParaJSON, AbsentColumnsGiveTheKindsDefault) {
  using D = TDocumentoJSON;
  struct Caso {
    TJSONTipoCampo tipo;
    const char* boleto;
    const char* impressao;
  } casos[] = {
      {tpString, R"("")", R"("")"},   {tpNumeric, "0", "0"},        {tpInteger, "0", "0"},
      {tpBoolean, "false", "false"},  {tpDate, "null", "null"},     {tpDateTime, "null", "null"},
      {tpMoney, "0", "<ausente>"},
  };
  // The only column is OUTRA, so the lookup of "C" fails for each kind.
  std::unique_ptr<db::TDataSet> ds(NovaLinha({{Coluna{"OUTRA"}, "x"}}));
  for (const Caso& c : casos) {
    EXPECT_EQ(Membro(*ds, c.tipo, D::Boleto), c.boleto) << "tipo " << c.tipo;
    EXPECT_EQ(Membro(*ds, c.tipo, D::Impressao), c.impressao) << "tipo " << c.tipo;
  }
  // An item without a column never reads one, not even a column named "".
  std::unique_ptr<db::TDataSet> vazio(NovaLinha({{Coluna{""}, "não lido"}}));
  EXPECT_EQ(LinhaParaJSON(*vazio, Lista(tpString, ""), D::Boleto).dump(), R"({"m":""})");
}

// One column, two entries that match it when case is ignored. The value 10.0 goes to the first
// entry as money, "10,00", and the second entry writes no member at all, not even its kind's
// default.
TEST(DeDadosParaJSON, ColumnsAreFoundIgnoringCaseAndAColumnMappedTwiceFollowsItsFirstEntry) {
  std::unique_ptr<db::TDataSet> ds(NovaLinha({{Coluna{"valor", TFieldType::ftFloat}, 10.0}}));
  TListaMapeamento l;
  l.Add(std::make_unique<TDeDadosParaJSON>("VALOR", "Primeiro", tpMoney));
  l.Add(std::make_unique<TDeDadosParaJSON>("Valor", "Segundo", tpInteger));
  EXPECT_EQ(l.IndexOf("VaLoR"), 0);
  EXPECT_EQ(l.IndexOf("NADA"), -1);
  EXPECT_EQ(LinhaParaJSON(*ds, l, TDocumentoJSON::Boleto).dump(), R"({"Primeiro":"10,00"})");
}

// The row has only five columns, yet the document has all 58 members: a mapped column that is
// missing still yields its default. Adding or removing a mapping entry changes both counts here.
TEST(DeDadosParaJSON, TheLoadedBoletoDocumentFollowsItsListInOrder) {
  const TListaMapeamento& lista = MapeamentoBoleto();
  ASSERT_EQ(lista.Count(), 58);
  std::unique_ptr<db::TDataSet> ds(NovaLinha({
      {Coluna{"LOCAL_PAGAMENTO"}, "PAGÁVEL EM QUALQUER BANCO"},
      {Coluna{"VALOR", TFieldType::ftFloat}, 1234.5},
      {Coluna{"NOME_CLIENTE"}, "JOSÉ ÁVILA"},
      {Coluna{"DATA_VENCIMENTO", TFieldType::ftDateTime}, Data(2024, 8, 30)},
      {Coluna{"DIAS_PROTESTO", TFieldType::ftFloat}, 5.0},
  }));
  TObjetoJSON doc = LinhaParaJSON(*ds, lista, TDocumentoJSON::Boleto);
  // Must stop the test on a mismatch, because the loop below indexes `chaves` by the list's count.
  ASSERT_EQ(doc.size(), 58u);
  std::vector<std::string> chaves;
  for (auto it = doc.begin(); it != doc.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves.front(), "TituloLocalPagamento");
  EXPECT_EQ(chaves.back(), "TituloTipoCobranca");
  // Holds only while the JSON object keeps insertion order; sorted keys would put SacadoNome
  // before TituloLocalPagamento.
  for (int i = 0; i < lista.Count(); ++i) EXPECT_EQ(chaves[i], lista.Item(i).NomeColunaAPI);
  EXPECT_EQ(doc["TituloLocalPagamento"], "PAGAVEL EM QUALQUER BANCO");
  EXPECT_EQ(doc["TituloValor"], "1.234,50");
  // Only the capital Á loses its accent in text members: É stays here, as the lower-case á does in
  // the case table above.
  EXPECT_EQ(doc["SacadoNome"], "JOSÉ AVILA");
  // Slashes are the text kind's date form; tpDate would have written 30-08-2024.
  EXPECT_EQ(doc["TituloDataVencimento"], "30/08/2024");
  EXPECT_EQ(doc["TituloPrazoProtesto"], "5");
  EXPECT_EQ(doc["SacadoTelefone"], "");  // a column the receivables query lacks
  EXPECT_EQ(doc["TituloCodDesconto"], "");

  const TListaMapeamento& impressao = MapeamentoImpressao();
  std::unique_ptr<db::TDataSet> pedido(NovaLinha({{Coluna{"TIPO_IMPRESSAO_PLUGBOLETO", TFieldType::ftFloat}, 2.0}}));
  EXPECT_EQ(LinhaParaJSON(*pedido, impressao, TDocumentoJSON::Impressao).dump(), R"({"TipoImpressao":2})");
  // The receivables row has no print type column, so the numeric default 0 is written.
  EXPECT_EQ(LinhaParaJSON(*ds, impressao, TDocumentoJSON::Impressao).dump(), R"({"TipoImpressao":0})");
}

// "42" in a string column converts, but "doze" raises an exception instead of falling back to the
// default 0 that an absent column gets.
TEST(DeDadosParaJSON, AValueThatIsNotOfItsKindIsReportedNotGuessed) {
  std::unique_ptr<db::TDataSet> ds(NovaLinha({{Coluna{"C"}, "doze"}}));
  EXPECT_THROW(LinhaParaJSON(*ds, Lista(tpInteger), TDocumentoJSON::Boleto), core::Exception);
}

TEST(FMXUtils, EscapesBecomeTheCharacterOfTheirLastTwoDigits) {
  struct Caso {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {R"(Servi\u00e7o)", "Serviço"},
      {R"(\u4E2D)", "-"},
      {R"("nome":"Jo\u00E3o \u00C1vila")", R"("nome":"João Ávila")"},
      // A replacement that completes an escape is replaced in turn.
      {R"(a\u005Cu0041b)", "aAb"},
      {R"(sem escape \u00G1 \u12)", R"(sem escape \u00G1 \u12)"},
      {"", ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(TFMXUtils::ReplaceHexToString(c.entrada), c.saida) << c.entrada;
}

// Decoding skips the first pair and turns each later one into a character, so "41424344" loses 41
// and gives "BCD".
TEST(FMXUtils, HexPairsAndBack) {
  EXPECT_EQ(TFMXUtils::HexToString("00E7"), "ç");
  EXPECT_EQ(TFMXUtils::HexToString("41424344"), "BCD");
  EXPECT_EQ(TFMXUtils::HexToString("4142ZZ43"), "B");  // stops at the first pair that is not hexadecimal
  EXPECT_EQ(TFMXUtils::HexToString(""), "");
  // 150 pairs of 44 would leave 149 letters after the skipped one; the result is cut at 100.
  EXPECT_EQ(TFMXUtils::HexToString(std::string(2 * 150, '4')), std::string(100, 'D'));
  // Encoding writes two digits for A and ç but four for €, 20AC, without padding, so its output is
  // not in general something HexToString can turn back.
  EXPECT_EQ(TFMXUtils::StringToHex("Aç€"), "41E720AC");
  EXPECT_EQ(TFMXUtils::StringToHex(""), "");
}

// Accented letters fall back to their base letter, and other characters outside ASCII become one
// "?" each. ReplaceCommaText drops the quotes but keeps the commas and inner spaces.
TEST(FMXUtils, AsciiTextAndQuotes) {
  EXPECT_EQ(TFMXUtils::RemoveAcento("Ação à Ñandú Øre ÿ"), "Acao a Nandu Ore y");
  EXPECT_EQ(TFMXUtils::RemoveAcento("ß Æ € 1º"), "? ? ? 1?");
  EXPECT_EQ(TFMXUtils::ReplaceCommaText(R"("a","b c",d)"), "a,b c,d");
}

}  // namespace
