// The expedition file's layouts as data: the six file formats (letter,
// extension, separator, how the file is written), the kinds of field a
// label and a column type make, the renderings of one value, and the rule
// table that says, per format and column, which rendering each kind takes
// and what follows it (date conversion, trimming, separators).
//
// One value goes through:
//   kind (number by column type, fixed text by label, then the rule's own
//   order) -> rendering (N X X' H R S S.) -> D on non-numbers (date, else
//   edit mask) -> trim on non-numbers -> "," to "." -> separator -> trim
// the steps a rule leaves out being skipped. The renderings that need the
// database (a number or a time by an Oracle mask, a text padded to a mask)
// go through IConversoesExpedicao, which the manager form answers with its
// DUAL statements.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/core/Variant.h"
#include "platform/db/Fields.h"

namespace nf::edoc {

// How a format's file is written: one line per record from the rule table,
// a JSON array on one line, or a header of labels and then the rule table's
// lines.
enum class TEscritaExpedicao { Linhas, Json, Planilha };

struct TFormatoExpedicao {
  char letra;               // LAYOUT_ARQUIVO_EXP_REC.FORMATO, compared exactly
  const char* descricao;    // as the layout screen shows it
  const char* extensao;
  const char* separador;    // between fields ("" none)
  TEscritaExpedicao escrita;
};

extern const std::array<TFormatoExpedicao, 6> kFormatosExpedicao;
// The format of a letter; nullptr for anything but the six letters.
const TFormatoExpedicao* FormatoExpedicao(const std::string& letra);

enum class TTipoCampoExpedicao { Numero, TextoFixo, Zeros, Data, Hora, Texto };

// The renderings of one value (mask = the field's FORMATO):
//   N   number by mask; a null under a mask beginning "9" is one blank
//   X   the mask itself
//   XS  the mask with each of the format's separator characters a blank
//   H   time by mask of the value's text
//   R   the value padded to the mask's length, or (mask beginning "0" or
//       "9") number by mask with a null read as 0
//   S   the value's text;  SP  the same with every "," a "."
enum class TRenderizacao { N, X, XS, H, R, S, SP };

// D after the rendering: the text as a date formatted by the mask, else
// (Completa only) by the mask as an edit mask when it holds a "9".
enum class TConversaoData { Completa, SoData };
enum class TSeparacao { Nenhuma, Antes, DepoisMenosUltimo };
enum class TColunasRegra { Todas, Primeira, Seguintes };

struct TRegraExpedicao {
  const char* formatos;  // the letters the row applies to
  TColunasRegra colunas;
  TRenderizacao numero, textoFixo;
  // The other kinds in the order they are tested; text is what is left.
  std::array<std::pair<TTipoCampoExpedicao, TRenderizacao>, 3> demais;
  TRenderizacao texto;
  TConversaoData conversaoData;
  bool aparaNaoNumeros;   // trim what is not a number
  bool virgulaParaPonto;  // every "," of the result a "."
  TSeparacao separacao;
  bool aparaAoEscrever;   // the field, separator included, trimmed last
};

extern const std::array<TRegraExpedicao, 6> kRegrasExpedicao;
// The rule of a format's column (from 1). Raises for a letter of no rule
// (J has none: it is written by itself).
const TRegraExpedicao& RegraExpedicao(char formato, int coluna);

// The kind of a column under a rule: a floating-point column is a number,
// a label beginning "Texto Fixo" a fixed text; then the rule's own order
// ("Zeros", "Data" at the start of the label, "HORA" anywhere in it upper
// cased); otherwise a text.
TTipoCampoExpedicao TipoCampoExpedicao(const TRegraExpedicao& regra, const std::string& rotulo, db::TFieldType tipo);
bool ColunaNumerica(db::TFieldType tipo);
bool RotuloTextoFixo(const std::string& rotulo);

// The conversions the database makes for a rendering.
class IConversoesExpedicao {
public:
  virtual ~IConversoesExpedicao() = default;
  virtual std::string formatarNumeroMascara(const core::Variant& valor, const std::string& mascara) = 0;
  virtual std::string formatarDataMascara(const std::string& valor, const std::string& mascara) = 0;
  virtual std::string preencherCampoTexto(const std::string& mascara, const core::Variant& valor) = 0;
};

// One field of a line under the rule, separator included.
std::string RenderizarCampoExpedicao(const TRegraExpedicao& regra, const TFormatoExpedicao& formato,
                                     const db::TField& campo, const std::string& mascara, bool ultimo,
                                     IConversoesExpedicao& conversoes);
// D: the text as a date formatted by the mask; else, with `completa`, a
// mask holding "9" (not for fixed text) as an edit mask with blanks;
// otherwise the text as it is.
std::string ConverterDataExpedicao(const std::string& texto, const std::string& mascara, bool completa,
                                   TTipoCampoExpedicao tipo);

// The text in the Windows ANSI code page (1252); a character it lacks is "?".
std::string ParaWindows1252(std::string_view utf8);
// A JSON string literal, quotes included.
std::string TextoJson(std::string_view texto);

}  // namespace nf::edoc
