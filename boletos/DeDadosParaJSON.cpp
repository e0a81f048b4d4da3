// The mapping lists of the boleto-registration documents and the rules by
// which a dataset row becomes a JSON object.
#include "boletos/DeDadosParaJSON.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"

namespace nf::boletos {

// The list takes ownership of the item and keeps the order of insertion, which is the order
// LinhaParaJSON walks.
void TListaMapeamento::Add(std::unique_ptr<TDeDadosParaJSON> item) { itens_.push_back(std::move(item)); }

// Returns the first entry whose dataset column matches, ignoring case, or -1. LinhaParaJSON relies
// on "first" when two entries name the same column.
int TListaMapeamento::IndexOf(const std::string& chave) const {
  for (size_t i = 0; i < itens_.size(); ++i)
    if (core::SameText(itens_[i]->NomeColunaDataSet, chave)) return static_cast<int>(i);
  return -1;
}

namespace {

// --- the lists ----------------------------------------------------------------------

struct ItemMapeamento {
  // The member name in the JSON document. It comes first here but second in the TDeDadosParaJSON
  // constructor, so NovaLista swaps the two.
  const char* api;
  const char* coluna;  // "": no column, always the kind's default
  // Selects both how a column's value is written and which default stands in when the column is
  // missing.
  TJSONTipoCampo tipo;
};

// The boleto document, in the order the service receives it.
const ItemMapeamento kBoleto[] = {
    {.api = "TituloLocalPagamento", .coluna = "LOCAL_PAGAMENTO", .tipo = tpString},
    {.api = "CedenteContaNumero", .coluna = "CONTA_CORRENTE_DEFAULT", .tipo = tpString},
    {.api = "CedenteContaNumeroDV", .coluna = "DIGITO_CONTA_CORRENTE_DEFAULT", .tipo = tpString},
    {.api = "CedenteConvenioNumero", .coluna = "ID_ESPECIE_COBRANCA", .tipo = tpString},
    {.api = "CedenteContaCodigoBanco", .coluna = "CODIGO_BANCO", .tipo = tpString},
    {.api = "SacadoCPFCNPJ", .coluna = "CNPJ_CLIENTE", .tipo = tpString},
    {.api = "SacadoEmail", .coluna = "EMAIL_FINANCEIRO", .tipo = tpString},
    {.api = "SacadoEnderecoNumero", .coluna = "ENDERECO_NUMERO_PLUGBOLETO", .tipo = tpString},
    {.api = "SacadoEnderecoBairro", .coluna = "BAIRRO", .tipo = tpString},
    {.api = "SacadoEnderecoCep", .coluna = "CEP", .tipo = tpString},
    {.api = "SacadoEnderecoCidade", .coluna = "CIDADE", .tipo = tpString},
    {.api = "SacadoEnderecoComplemento", .coluna = "COMPLEMENTO_CEDENTE", .tipo = tpString},
    {.api = "SacadoEnderecoLogradouro", .coluna = "ENDERECO", .tipo = tpString},
    {.api = "SacadoEnderecoPais", .coluna = "SacadoEnderecoPais", .tipo = tpString},
    {.api = "SacadoEnderecoUf", .coluna = "UF", .tipo = tpString},
    {.api = "SacadoNome", .coluna = "NOME_CLIENTE", .tipo = tpString},
    {.api = "SacadoTelefone", .coluna = "SacadoTelefone", .tipo = tpString},
    {.api = "SacadoCelular", .coluna = "SacadoCelular", .tipo = tpString},
    {.api = "TituloDataEmissao", .coluna = "DATA_EMISSAO", .tipo = tpString},
    {.api = "TituloDataVencimento", .coluna = "DATA_VENCIMENTO", .tipo = tpString},
    {.api = "TituloNossoNumero", .coluna = "NUMERO_TITULO_BANCO", .tipo = tpString},
    {.api = "TituloNumeroDocumento", .coluna = "NUMERO_TITULO", .tipo = tpString},
    {.api = "TituloValor", .coluna = "VALOR", .tipo = tpMoney},
    {.api = "TituloAceite", .coluna = "ACEITE_COBRANCA", .tipo = tpString},
    {.api = "TituloDocEspecie", .coluna = "TituloDocEspecie", .tipo = tpString},
    {.api = "TituloCodDesconto", .coluna = "", .tipo = tpString},
    {.api = "TituloDataDesconto", .coluna = "DATA_DESCONTO", .tipo = tpString},
    {.api = "TituloValorDescontoTaxa", .coluna = "DESCONTO", .tipo = tpString},
    {.api = "TituloCodDesconto2", .coluna = "", .tipo = tpString},
    {.api = "TituloDataDesconto2", .coluna = "", .tipo = tpString},
    {.api = "TituloValorDescontoTaxa2", .coluna = "", .tipo = tpString},
    {.api = "TituloCodigoJuros", .coluna = "", .tipo = tpString},
    {.api = "TituloDataJuros", .coluna = "", .tipo = tpString},
    {.api = "TituloValorJuros", .coluna = "", .tipo = tpString},
    {.api = "TituloCodigoMulta", .coluna = "TituloCodigoMulta", .tipo = tpString},
    {.api = "TituloDataMulta", .coluna = "TituloDataMulta", .tipo = tpString},
    {.api = "TituloValorMultaTaxa", .coluna = "MULTA", .tipo = tpString},
    {.api = "TituloCodProtesto", .coluna = "TituloCodProtesto", .tipo = tpString},
    {.api = "TituloPrazoProtesto", .coluna = "DIAS_PROTESTO", .tipo = tpString},
    {.api = "TituloCodBaixaDevolucao", .coluna = "", .tipo = tpString},
    {.api = "TituloPrazoBaixa", .coluna = "", .tipo = tpString},
    {.api = "TituloSacadorAvalista", .coluna = "", .tipo = tpString},
    {.api = "TituloSacadorAvalistaEndereco", .coluna = "", .tipo = tpString},
    {.api = "TituloSacadorAvalistaCidade", .coluna = "", .tipo = tpString},
    {.api = "TituloSacadorAvalistaCEP", .coluna = "", .tipo = tpString},
    {.api = "TituloSacadorAvalistaUF", .coluna = "", .tipo = tpString},
    {.api = "TituloInscricaoSacadorAvalista", .coluna = "", .tipo = tpString},
    {.api = "TituloEmissaoBoleto", .coluna = "", .tipo = tpString},
    {.api = "TituloCategoria", .coluna = "", .tipo = tpString},
    {.api = "TituloPostagemBoleto", .coluna = "", .tipo = tpString},
    {.api = "TituloCodEmissaoBloqueto", .coluna = "", .tipo = tpString},
    {.api = "TituloOutrosAcrescimos", .coluna = "", .tipo = tpString},
    {.api = "TituloInformacoesAdicionais", .coluna = "", .tipo = tpString},
    {.api = "TituloInstrucoes", .coluna = "", .tipo = tpString},
    {.api = "TituloParcela", .coluna = "", .tipo = tpString},
    {.api = "TituloVariacaoCarteira", .coluna = "", .tipo = tpString},
    {.api = "TituloCodigoReferencia", .coluna = "", .tipo = tpString},
    {.api = "TituloTipoCobranca", .coluna = "", .tipo = tpString},
};

// The print request.
const ItemMapeamento kImpressao[] = {
    {.api = "TipoImpressao", .coluna = "TIPO_IMPRESSAO_PLUGBOLETO", .tipo = tpInteger},
};

// Freed when the module unloads (static destruction), items with their list.
std::unique_ptr<TListaMapeamento> gMapeamentoBoleto;
// Empty until CriaMapeamentosJSON runs; the accessors raise if asked before that.
std::unique_ptr<TListaMapeamento> gMapeamentoImpressao;

// The array's length is deduced from the argument, so adding a row to a table needs no count to be
// updated. A pointer would not match this parameter.
template <size_t N>
std::unique_ptr<TListaMapeamento> NovaLista(const ItemMapeamento (&itens)[N]) {
  auto lista = std::make_unique<TListaMapeamento>();
  // Column first, then API name: both are strings, so swapping them would still compile and would
  // look up API names in the dataset.
  for (const ItemMapeamento& i : itens) lista->Add(std::make_unique<TDeDadosParaJSON>(i.coluna, i.api, i.tipo));
  return lista;
}

// --- a row as JSON ---------------------------------------------------------------------

// How each document writes what the two may write differently.
struct RegrasDocumento {
  // Read only for tpNumeric. Integer columns are written as JSON numbers whatever this says.
  bool realComoTexto;  // tpNumeric of a floating-point column: local text, else a JSON number
  // When false, a tpMoney entry leaves no member at all, neither from a column nor as a default.
  bool aceitaMonetario;  // tpMoney written at all
};
constexpr RegrasDocumento kRegrasBoleto{.realComoTexto = true, .aceitaMonetario = true};
constexpr RegrasDocumento kRegrasImpressao{.realComoTexto = false, .aceitaMonetario = false};

// Together with ColunaInteira, decides what a tpNumeric entry can carry. A column type in neither
// group is left out of the JSON, so a new numeric field type has to be added to one of them.
bool ColunaReal(db::TFieldType t) {
  using enum db::TFieldType;
  return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}
// Types listed here are read with AsInteger by the tpNumeric branch.
bool ColunaInteira(db::TFieldType t) {
  using enum db::TFieldType;
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// Writes the member for a column the dataset has; some kinds write nothing.
void ValorDaColuna(TObjetoJSON& objeto, const std::string& nome, TJSONTipoCampo tipo, const db::TField& campo,
                   const RegrasDocumento& regras) {
  // The entry's kind, not the column's type, picks the format; only tpNumeric looks at the column
  // type as well. Each case returns, and one that assigns nothing leaves the member absent, which
  // differs from writing null.
  switch (tipo) {
    case tpString:
      // The service refuses the capital A with acute accent; the other
      // accented letters go as they are.
      objeto[nome] = core::StringReplace(campo.AsString(), "Á", "A", true);
      return;
    case tpNumeric:
      // A tpNumeric entry over a text column, for example, passes both tests unmatched and writes
      // no member, not even the default 0.
      if (ColunaReal(campo.DataType())) {
        if (regras.realComoTexto)
          objeto[nome] = campo.AsString();
        else
          objeto[nome] = campo.AsFloat();
      } else if (ColunaInteira(campo.DataType())) {
        objeto[nome] = campo.AsInteger();
      }
      return;
    case tpInteger:
      objeto[nome] = campo.AsInteger();
      return;
    case tpBoolean:
      objeto[nome] = campo.AsBoolean();
      return;
    case tpDate:
    case tpDateTime: {
      // Blank text is how a date without a value is recognised. The test must precede the
      // formatting, so that such a row gives JSON null and not a formatted date.
      if (core::Trim(campo.AsString()).empty()) {
        objeto[nome] = nullptr;
        return;
      }
      // In these masks mm is the month and nn the minutes. 5 March 2024 comes out as "05-03-2024"
      // under tpDate; tpDateTime adds a literal T, kept by the quotes, and the time down to
      // milliseconds.
      const char* mascara = tipo == tpDate ? "dd-mm-yyyy" : "dd-mm-yyyy'T'hh:nn:ss.zzz";
      objeto[nome] = core::FormatDateTime(mascara, campo.AsDateTime());
      return;
    }
    case tpMoney:
      // The result is text with thousands grouping and two decimals, not a JSON number.
      if (regras.aceitaMonetario) objeto[nome] = core::FormatFloat("#,##0.00", campo.AsFloat());
      return;
  }
}

// Used when the entry names no column or the dataset lacks it. A column that exists but is null
// does not come here; it goes through ValorDaColuna.
void ValorPadrao(TObjetoJSON& objeto, const std::string& nome, TJSONTipoCampo tipo, const RegrasDocumento& regras) {
  switch (tipo) {
    case tpString:
      objeto[nome] = "";
      return;
    case tpBoolean:
      objeto[nome] = false;
      return;
    case tpDate:
    case tpDateTime:
      // Dates have no neutral value, so a missing one is null, as a blank one is in ValorDaColuna.
      objeto[nome] = nullptr;
      return;
    case tpMoney:
      if (regras.aceitaMonetario) objeto[nome] = 0;
      return;
    case tpNumeric:
    case tpInteger:
      objeto[nome] = 0;
      return;
  }
}

}  // namespace

// Walks the list, not the dataset, so columns without an entry never reach the JSON and an entry
// without a column still gets its kind's default. It reads the current row only and does not move
// the dataset.
TObjetoJSON LinhaParaJSON(const db::TDataSet& dados, const TListaMapeamento& lista, TDocumentoJSON documento) {
  // Any document other than Boleto gets the print request's rules, so a new kind of document needs
  // its own branch here.
  const RegrasDocumento& regras = documento == TDocumentoJSON::Boleto ? kRegrasBoleto : kRegrasImpressao;
  // Starts as an explicit object, so that even an empty list gives an object.
  TObjetoJSON objeto = TObjetoJSON::object();
  for (int i = 0; i < lista.Count(); ++i) {
    const TDeDadosParaJSON& item = lista.Item(i);
    // An empty column name is not looked up at all; it leads straight to the default, as for
    // "TituloParcela" in the boleto list.
    const db::TField* campo = item.NomeColunaDataSet.empty() ? nullptr : dados.FindField(item.NomeColunaDataSet);
    if (!campo) {
      ValorPadrao(objeto, item.NomeColunaAPI, item.TipoDoCampoJSON, regras);
      continue;
    }
    // A column mapped twice is written as its first entry says.
    const TDeDadosParaJSON& efetivo = lista.Item(lista.IndexOf(campo->FieldName()));
    // Name and kind come from the first entry for this column. If entries A and B both named
    // VALOR, both passes would write A's member with the same value, and B's name would not
    // appear. With a single entry per column, efetivo is the item itself.
    ValorDaColuna(objeto, efetivo.NomeColunaAPI, efetivo.TipoDoCampoJSON, *campo, regras);
  }
  return objeto;
}

// Hands out a reference to the shared list, which stays owned by the global pointer. Asking before
// CriaMapeamentosJSON has run raises instead of dereferencing null.
const TListaMapeamento& MapeamentoBoleto() {
  if (!gMapeamentoBoleto) throw core::EInternalError("a lista MapeamentoBoleto não foi criada na carga do módulo");
  return *gMapeamentoBoleto;
}

// Same precondition as MapeamentoBoleto; each list is checked on its own.
const TListaMapeamento& MapeamentoImpressao() {
  if (!gMapeamentoImpressao)
    throw core::EInternalError("a lista MapeamentoImpressao não foi criada na carga do módulo");
  return *gMapeamentoImpressao;
}

// Must run before either accessor is used. A list that already exists is kept, so a second call
// does nothing and references already handed out stay valid.
void CriaMapeamentosJSON() {
  if (!gMapeamentoBoleto) gMapeamentoBoleto = NovaLista(kBoleto);
  if (!gMapeamentoImpressao) gMapeamentoImpressao = NovaLista(kImpressao);
}

}  // namespace nf::boletos
