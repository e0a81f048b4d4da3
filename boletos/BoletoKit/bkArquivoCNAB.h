// The fixed-width records of the collection files (CNAB240 and CNAB400).
//
// A record kind is a table of named fields with the positions of the bank's
// manual (1-based, inclusive) and a format; one engine writes a record from
// the values a bank's hook gives by field name, and reads the fields of a
// line back. The banks' hooks (bkCob341.cpp, bkCob104.cpp) only say which
// value goes into which field and what a field read means for the title.
//
// Writing follows the banks' conventions: texts upper-cased and folded to
// the slip's character set (AjustarTamanho), cut or blank-padded; numbers
// zero-padded on the left; money in whole cents; dates ddmmyy or ddmmyyyy.
// A number or an amount that does not fit its field is refused with an
// error naming the field, never cut.
//
// Writing refuses anything but digits in a number field, naming the field;
// the fields of tax numbers and postal codes drop their usual punctuation
// ('.', '-', '/') first.
//
// Reading: a money field is the number read divided by 100, exactly; a
// two-digit year above 69 is 19yy, otherwise 20yy; a date field that is
// blank or all zeros is no date (0). A field that does not lie inside its
// line is refused, naming the line and the field. Non-numeric text where a
// number is read raises the platform's conversion error, an impossible date
// its date error. Return files are read a line at a time (TLinhasRetorno)
// and must end with their trailer.
//
// Files are stored in the system's ANSI code page (Windows-1252), lines
// ended by CR LF, without a byte-order mark.
#pragma once
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/DateTime.h"

namespace nf::boletos::cnab {

enum class TFormato : uint8_t {
  Texto,          // upper-cased, folded, cut to the width or blank-padded on the right
  TextoDireita,   // the same, blank-padded on the left
  Numero,         // zero-padded on the left
  NumeroDireita,  // zero-padded on the right (postal codes)
  Valor,          // money in whole cents, zero-padded on the left
  DDMMAA,
  DDMMAAAA,
  HHMMSS,
  Brancos,
  Zeros,
  Constante,      // the field's own text, blank-padded on the right
};

struct TCampo {
  const char* campo;
  int inicio;
  int fim;
  TFormato formato = TFormato::Texto;
  const char* constante = nullptr;
  // A tax number or postal code: '.', '-' and '/' are dropped before the
  // digits are written.
  bool pontuado = false;
  int Largura() const { return fim - inicio + 1; }
};

// One record kind. A table written by the engine covers positions 1 to
// `tamanho` in order, without gaps; a table only read may leave out what is
// not read.
struct TLeiaute {
  const char* registro;  // named in messages ("detalhe", "segmento P")
  int tamanho;
  std::span<const TCampo> campos;
  // The field of that name; core::EInternalError (a bug of the caller) when
  // the table has none.
  const TCampo& Campo(std::string_view nome) const;
};

// The values of one record to write, by field name (a name given again
// replaces its value). A zeroed field is written as zeros (blanks for a text
// field).
class TValores {
public:
  TValores& Texto(const char* campo, std::string valor);
  TValores& Numero(const char* campo, int64_t valor);
  TValores& Dinheiro(const char* campo, Currency valor);
  TValores& Data(const char* campo, core::TDateTime valor);
  TValores& Zerado(const char* campo);

  struct Zerar {};
  using Valor = std::variant<std::string, Currency, core::TDateTime, Zerar>;
  // nullptr when the field was given no value.
  const Valor* Procurar(std::string_view campo) const;

private:
  TValores& Por(const char* campo, Valor valor);
  std::vector<std::pair<const char*, Valor>> itens_;
};

// The record laid out in `leiaute.tamanho` characters (ASCII). Raises
// core::Exception "O campo <nome> (posições a a b do registro <registro>)
// não comporta o valor <valor>" for a number or amount that does not fit;
// core::EInternalError for a table that does not cover the record or a field
// without its value (bugs, never the user's data).
std::string Escrever(const TLeiaute& leiaute, const TValores& valores);

// The fields of one line (UTF-8; positions count characters). A field that
// ends past the line raises core::Exception "O campo <nome> (posições a a b
// do registro <registro>) passa do fim da linha <n> do retorno".
class TRegistro {
public:
  TRegistro(const TLeiaute& leiaute, std::string_view linha, int numeroLinha = 1);
  // As it stands.
  std::string Texto(std::string_view campo) const;
  std::string Aparado(std::string_view campo) const;
  // Trimmed, as an integer.
  int Inteiro(std::string_view campo) const;
  // Read as a number (trimmed first when asked) and divided by 100.
  Currency Valor(std::string_view campo, bool aparar = false) const;
  // ddmmyy or ddmmyyyy as the table says; blank or all zeros gives 0.
  core::TDateTime Data(std::string_view campo) const;

private:
  const TLeiaute& leiaute_;
  std::u32string linha_;
  int numero_;
};

// Text between the module (UTF-8) and the files (Windows-1252). A character
// the code page lacks is written as "?".
std::string ParaAnsi(std::string_view utf8);
std::string DeAnsi(std::string_view ansi);

// The lines of a file's bytes: a byte-order mark selects UTF-8 or UTF-16,
// otherwise the bytes are Windows-1252. Lines end at CR LF, LF or CR.
core::TStringList LinhasDoArquivo(std::string_view bytes);

// The lines of a return file, one at a time: memory holds a line, not the
// file. Blank lines are passed over; a line keeps its number in the file.
class TLinhasRetorno {
public:
  virtual ~TLinhasRetorno() = default;
  // Moves to the next line that is not blank; false after the last.
  bool Proxima();
  const std::string& Linha() const { return linha_; }
  int Numero() const { return numero_; }
  // Whether the current line is the file's last (no other follows it).
  bool Ultima();

protected:
  // The next line as the source has it, false at the end.
  virtual bool Ler(std::string& linha) = 0;

private:
  bool Adiante();  // reads the next line that is not blank into proxima_
  std::string linha_, proxima_;
  int numero_ = 0, numeroProxima_ = 0, lidas_ = 0;
  bool temProxima_ = false, olhou_ = false;
};

// Over lines already in memory (the banks' hooks, tests).
class TLinhasDaLista final : public TLinhasRetorno {
public:
  explicit TLinhasDaLista(const core::TStringList& linhas) : linhas_(linhas) {}

protected:
  bool Ler(std::string& linha) override;

private:
  const core::TStringList& linhas_;
  int i_ = 0;
};

// Over a file, decoded as LinhasDoArquivo does. Raises core::EInOutError
// "Não foi possível ler o arquivo <nome>" when it cannot be read.
class TLinhasDoArquivo final : public TLinhasRetorno {
public:
  explicit TLinhasDoArquivo(const std::string& nome);
  ~TLinhasDoArquivo() override;

protected:
  bool Ler(std::string& linha) override;

private:
  struct Fonte;
  std::unique_ptr<Fonte> fonte_;
};

// Refuses (core::Exception) a file whose current line, its last, is not a
// trailer: `tamanho` characters with `tipo` at position `posicao`. A file
// cut short, or without its trailer, would otherwise lose its last title.
void ExigirTrailer(const TLinhasRetorno& retorno, int tamanho, int posicao, char tipo);

// Walks a CNAB400 return after its header (the source's current line):
// `detalhe` runs with each detail line ('1' at position 1) as the current
// line; the last line must be the trailer ('9'), as ExigirTrailer refuses.
void PercorreDetalhes400(TLinhasRetorno& retorno, const std::function<void()>& detalhe);

// Runs a return's reading; a refused file leaves no title behind.
template <class F>
bool SemMeioLido(TbkCobranca& cobranca, F&& leitura) {
  try {
    leitura();
  } catch (...) {
    cobranca.Titulos.Clear();
    throw;
  }
  return true;
}

// The inscription codes of the CNAB400 lines: "01", "02", "03".
const char* Inscricao400(TTipoInscricao t);
TTipoInscricao InscricaoLida400(std::string_view codigo);

// The message with each "%s" replaced by the next argument, in order.
std::string Preencher(std::string_view modelo, std::initializer_list<std::string_view> argumentos);

// What a remittance asks, as the bank's code; a title whose occurrence the
// table lacks is refused ("Ocorrência inválida em remessa - Nosso número:
// <n> / Seu número: <s>").
struct TCodigoOcorrencia {
  TTipoOcorrencia tipo;
  int codigo;
};
int CodigoOcorrencia(std::span<const TCodigoOcorrencia> tabela, const TbkTitulo& titulo);

// What a return code reports: the first range holding the code;
// toRetornoOutrasOcorrencias when none does.
struct TFaixaOcorrencia {
  int de, ate;
  TTipoOcorrencia tipo;
};
TTipoOcorrencia OcorrenciaLida(std::span<const TFaixaOcorrencia> tabela, int codigo);

// The species as the bank's code; 99 when the table lacks it.
struct TCodigoEspecie {
  TEspecieDocumento especie;
  int codigo;
};
int CodigoEspecie(std::span<const TCodigoEspecie> tabela, TEspecieDocumento especie);

// Street, number and complement of an address, blank-separated, as the
// address field of a payer.
std::string Logradouro(const TbkEndereco& e);

}  // namespace nf::boletos::cnab
