// The boleto component's data model, the barcode number, the digitable line
// and the bar sequence.
#include "boletos/BoletoKit/bkCobranca.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boletos/BoletoKit/bkArquivoCNAB.h"
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::boletos {

namespace {

// The first n code points of s.
std::string Cortar(std::string_view s, size_t n) {
  // Walks UTF-8 by lead byte, so accented letters count once and are not split: "São" cut to 2
  // gives "Sã", three bytes.
  size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A stray continuation byte advances by one, so the loop moves forward even on malformed text.
    i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    ++k;
  }
  // A sequence broken off at the end of s can carry i past the size, hence the clamp.
  return std::string(s.substr(0, i < s.size() ? i : s.size()));
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so "é" is one character
// though it takes two bytes.
size_t Tamanho(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// "#,##0.00" with the module's separators, for messages.
std::string ValorTexto(int64_t centavos) {
  bool neg = centavos < 0;
  // Negated in unsigned arithmetic because the lowest int64_t has no positive counterpart and
  // negating it as signed would overflow.
  uint64_t c = neg ? 0 - static_cast<uint64_t>(centavos) : static_cast<uint64_t>(centavos);
  std::string inteiro = std::to_string(c / 100);
  std::string r;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    // A dot goes in wherever the digits still to come are a multiple of three: for "1234567" that
    // is before the 2 (six left) and before the 5 (three left), giving "1.234.567".
    if (i > 0 && (inteiro.size() - i) % 3 == 0) r += '.';
    r += inteiro[i];
  }
  char dec[4];
  std::snprintf(dec, sizeof dec, "%02d", static_cast<int>(c % 100));
  return (neg ? "-" : "") + r + "," + dec;
}

// Replaces only the first "%s"; a message without one comes back unchanged.
std::string Preencher(std::string_view mensagem, std::string_view codigo) {
  std::string r(mensagem);
  size_t p = r.find("%s");
  if (p != std::string::npos) r.replace(p, 2, codigo);
  return r;
}

constexpr int64_t kMaiorValorCentavos = 9999999999LL;  // ten digits

}  // namespace

// ---------------------------------------------------------------- Currency

Currency::Currency(double v) {
  // nearbyint follows the current rounding mode, which by default sends ties to the even
  // neighbour. 12.34 is stored as 123400.
  const double escalado = std::nearbyint(v * 10000.0);
  // Outside the 64-bit range the conversion is undefined: refused, as the
  // original's money type overflows with an error.
  if (!(escalado > -9.2e18 && escalado < 9.2e18)) {
    // The range test is written as a negated "inside" test so that NaN, for which both comparisons
    // are false, is refused here as well.
    char texto[64];
    std::snprintf(texto, sizeof texto, "%g", v);
    throw core::Exception(std::string("O valor ") + texto + " está fora do intervalo do tipo moeda.");
  }
  raw_ = static_cast<int64_t>(escalado);
}

int64_t Currency::Centavos() const {
  // raw_ counts 1/10000, so one cent is 100 units. Raw 250 (2.5 cents) gives q = 2, r = 50 and
  // stays 2; raw 350 gives q = 3, which is odd, and becomes 4. Raw -250 first gives -2 and -50, is
  // floored to -3 and 50, and the odd -3 goes up to -2.
  int64_t q = raw_ / 100, r = raw_ % 100;
  if (r < 0) { r += 100; --q; }  // floor division, so ties are judged alike on both signs
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return q;
}

// ---------------------------------------------------------------- parties

void TbkEndereco::SetEstado(std::string_view uf) { estado_ = Cortar(uf, 2); }
// The code is its digits: a hyphen or dot given with it is dropped before
// the cut, which would otherwise take the last digit.
void TbkEndereco::SetCEP(std::string_view cep) {
  std::string digitos(cep);
  std::erase_if(digitos, [](char c) { return c == '-' || c == '.'; });
  cep_ = Cortar(digitos, 8);
}

void TbkEndereco::Assign(const TbkEndereco& o) {
  Rua = o.Rua;
  Numero = o.Numero;
  Complemento = o.Complemento;
  Bairro = o.Bairro;
  Cidade = o.Cidade;
  estado_ = o.estado_;
  cep_ = o.cep_;
  EMail = o.EMail;
}

void TbkBanco::SetCodigo(std::string_view codigo) {
  std::string c = Zeros(codigo, 3);
  codigo_ = c == "000" ? std::string() : c;
}

std::string TbkBanco::Digito() const {
  return codigo_.empty() ? std::string() : DigitoModulo11(codigo_, 9, false);
}

std::string TbkBanco::Nome() const {
  // An empty stored code is widened to "000" for the lookup, and that is also how it appears in
  // the messages.
  std::string codigo = Zeros(codigo_, 3);
  return RegraParaOperacao(codigo, codigo, TbkOperacaoBanco::GetNomeBanco,
                           "O banco %s não está disponível", "O nome do banco %s não está disponível")
      .GetNomeBanco();
}

void TbkContaBancaria::Assign(const TbkContaBancaria& o) {
  Banco.Assign(o.Banco);
  CodigoAgencia = o.CodigoAgencia;
  DigitoAgencia = o.DigitoAgencia;
  PostoAgencia = o.PostoAgencia;
  NumeroConta = o.NumeroConta;
  DigitoConta = o.DigitoConta;
  NomeCliente = o.NomeCliente;
  TipoConta = o.TipoConta;
  UsoBanco = o.UsoBanco;
  TipoContrato = o.TipoContrato;
  NumeroContrato = o.NumeroContrato;
  DigitoContrato = o.DigitoContrato;
}

void TbkPessoa::Assign(const TbkPessoa& o) {
  TipoInscricao = o.TipoInscricao;
  NumeroCPFCGC = o.NumeroCPFCGC;
  Nome = o.Nome;
  EnderecoCedente = o.EnderecoCedente;
  RazaoSocial = o.RazaoSocial;
  Endereco.Assign(o.Endereco);
  ContaBancaria.Assign(o.ContaBancaria);
}

void TbkCedente::Assign(const TbkCedente& o) {
  // The qualified name matters: TbkCedente::Assign hides the base version, so an unqualified call
  // would recurse into itself.
  TbkPessoa::Assign(o);
  CodigoConvenio = o.CodigoConvenio;
  CodigoCedente = o.CodigoCedente;
  DigitoCodigoCedente = o.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = o.LinhaDigitavelRecibPagador;
  Cedente7posicoes = o.Cedente7posicoes;
}

// ---------------------------------------------------------------- title

TbkTitulo::TbkTitulo() = default;

void TbkTitulo::Assign(const TbkTitulo& o) {
  // Copying is written out by hand since titles cannot be copy-constructed. A field added to the
  // class has to be added here too, or the copies made by TbkTituloList::Add will hold its default
  // value.
  if (&o == this) return;
  OcorrenciaOriginal = o.OcorrenciaOriginal;
  TipoOcorrencia = o.TipoOcorrencia;
  MotivoRejeicaoComando = o.MotivoRejeicaoComando;
  // The parties are filled in place through their own Assign, so whatever those leave out, such as
  // the correspondent bank fields, keeps the value this title already had.
  Cedente.Assign(o.Cedente);
  Sacado.Assign(o.Sacado);
  SacadoAvalista.Assign(o.SacadoAvalista);
  LocalPagamento = o.LocalPagamento;
  SeuNumero = o.SeuNumero;
  NossoNumero = o.NossoNumero;
  NumeroDocumento = o.NumeroDocumento;
  Carteira = o.Carteira;
  AceiteDocumento = o.AceiteDocumento;
  ImprimeComprovanteEntrega = o.ImprimeComprovanteEntrega;
  ImprimeFichaRegistro = o.ImprimeFichaRegistro;
  EspecieDocumento = o.EspecieDocumento;
  DataProcessamento = o.DataProcessamento;
  DataDocumento = o.DataDocumento;
  DataVencimento = o.DataVencimento;
  DataOcorrencia = o.DataOcorrencia;
  DataCredito = o.DataCredito;
  DataAbatimento = o.DataAbatimento;
  DataDesconto = o.DataDesconto;
  DataMoraJuros = o.DataMoraJuros;
  DataProtesto = o.DataProtesto;
  DataBaixa = o.DataBaixa;
  ValorDocumento = o.ValorDocumento;
  ValorDespesaCobranca = o.ValorDespesaCobranca;
  ValorAbatimento = o.ValorAbatimento;
  ValorDesconto = o.ValorDesconto;
  ValorMoraJuros = o.ValorMoraJuros;
  ValorIOF = o.ValorIOF;
  ValorOutrasDespesas = o.ValorOutrasDespesas;
  ValorOutrosCreditos = o.ValorOutrosCreditos;
  Instrucoes.Assign(o.Instrucoes);
  EmissaoBoleto = o.EmissaoBoleto;
  DescontoAbatimento = o.DescontoAbatimento;
  ValorCobrado = o.ValorCobrado;
  Parcela = o.Parcela;
  TipoIdentificadorBoleto = o.TipoIdentificadorBoleto;
  CobrancaRegistrada = o.CobrancaRegistrada;
  GeraObsevacaoPadraoVariaveis = o.GeraObsevacaoPadraoVariaveis;
}

std::string TbkTitulo::CodigoBancoRegra() const {
  const std::string& c = Cedente.ContaBancaria.Banco.Codigo();
  return c.size() == 3 ? c : Zeros(c, 3);
}

// Code 229 is named as 237 in the messages and written as 237 in the
// barcode, but its rule is still looked up under 229 (which has none).
static std::string CodigoNasMensagens(const std::string& codigo) {
  return codigo == "229" ? std::string("237") : codigo;
}

std::string TbkTitulo::CalcularDigitoNossoNumero() const {
  // Two codes go to the lookup: the real one selects the rule and the second one only fills the
  // message.
  std::string codigo = CodigoBancoRegra();
  return RegraParaOperacao(codigo, CodigoNasMensagens(codigo), TbkOperacaoBanco::CalcularDigitoNossoNumero,
                           "Os boletos para o banco %s não estão disponíveis",
                           "O cálculo do dígito do nosso número para o banco %s não está disponível")
      .CalcularDigitoNossoNumero(*this);
}

std::unique_ptr<TbkCobCodBar> TbkTitulo::CodigoBarra() {
  auto resultado = std::make_unique<TbkCobCodBar>();
  std::string codigo = CodigoBancoRegra();
  std::string banco = CodigoNasMensagens(codigo);
  // The due date and the value are examined before the bank rule is looked up, so a title with
  // several problems reports the date first, then the value, then the bank.
  std::string fator = FatorVencimentoCodigoBarra(DataVencimento);
  int64_t centavos = ValorDocumento.Centavos();
  if (centavos < 0)
    throw core::Exception("O valor do documento (" + ValorTexto(centavos) +
                          ") é negativo: o código de barras não pode ser gerado.");
  if (centavos > kMaiorValorCentavos)
    throw core::Exception("O valor do documento (" + ValorTexto(centavos) +
                          ") excede o limite do código de barras (99.999.999,99).");
  char valor[10];
  // Fills the ten digits from the right, so 123.45 (12345 cents) becomes "0000012345". The two
  // checks above guarantee a non-negative value that fits without losing leading digits.
  for (int k = 9; k >= 0; --k, centavos /= 10) valor[k] = static_cast<char>('0' + centavos % 10);
  const TbkRegraBanco& regra =
      RegraParaOperacao(codigo, banco, TbkOperacaoBanco::GetCampoLivreCodigoBarra,
                        "Os boletos para o banco %s não estão disponíveis",
                        "A geração de código de barras para títulos do banco %s não está disponível");
  std::string campoLivre = regra.GetCampoLivreCodigoBarra(*this);
  // Only bank 021 leaves its free field in ChaveASBACE; for other banks the key is cleared so that
  // no value from an earlier read remains. An exception raised before this point leaves the old
  // key in place.
  if (codigo == "021") ChaveASBACE = campoLivre;
  else ChaveASBACE.clear();
  // The message code, not the lookup code, is written into the number. valor has no terminating
  // zero, so its length is passed explicitly.
  resultado->Codigo = MontarCodigoBarra(banco, fator, std::string_view(valor, 10), campoLivre);
  return resultado;
}

std::string TbkTitulo::ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                                  const std::string& Valor3) const {
  return core::FloatToStr(core::StrToFloat(Valor1) + core::StrToFloat(Valor2) + core::StrToFloat(Valor3));
}

// ---------------------------------------------------------------- barcode

std::string MontarCodigoBarra(std::string_view banco, std::string_view fator,
                              std::string_view valor, std::string_view campoLivre) {
  // The widths must match exactly because the parts are copied to fixed offsets below; the width
  // is compared in bytes, while the message counts characters.
  auto largura = [](std::string_view parte, size_t n, const char* nome) {
    if (parte.size() != n)
      throw core::Exception(std::string("O campo ") + nome + " do código de barras tem " +
                            std::to_string(Tamanho(parte)) + " caracteres; são esperados " +
                            std::to_string(n) + ".");
  };
  largura(banco, 3, "banco");
  largura(fator, 4, "fator de vencimento");
  largura(valor, 10, "valor");
  largura(campoLivre, 25, "livre");
  // Laid out in place, position 5 left for the check digit of the other 43.
  std::string c(44, '0');
  // Offsets from zero: bank 0-2, the constant '9' at 3, check digit 4, factor 5-8, value 9-18,
  // free field 19-43. LinhaDigitavelDe cuts the number at these same offsets, so both must change
  // together.
  c.replace(0, 3, banco);
  c[3] = '9';
  c.replace(5, 4, fator);
  c.replace(9, 10, valor);
  c.replace(19, 25, campoLivre);
  // Weights 2..9 from the right over the 43 digits around position 5.
  static constexpr auto kPesos = [] {
    // The table is built at compile time. Index 4 keeps weight 0 and does not use up a step of the
    // 2..9 cycle: index 43 has weight 2, index 36 has 9, index 35 starts again at 2, index 5 has 8
    // and index 3 continues with 9.
    std::array<int, 44> p{};
    int peso = 2;
    for (int k = 43; k >= 0; --k) {
      if (k == 4) continue;
      p[k] = peso;
      peso = peso >= 9 ? 2 : peso + 1;
    }
    return p;
  }();
  const char* p = c.data();
  int soma = 0;
  bool soDigitos = true;
  for (size_t k = 0; k < 44; ++k) {
    // Characters below '0' wrap to a huge unsigned value, so the single comparison with 9 catches
    // non-digits on both sides. The sum is then meaningless, but it is used only when all 44
    // characters are digits.
    unsigned v = static_cast<unsigned char>(p[k]) - '0';
    soDigitos &= v <= 9;
    soma += static_cast<int>(v) * kPesos[k];
  }
  if (!soDigitos) {
    c[4] = '0';
    DigitoModulo11(c, 9, false);  // raises the conversion error for the non-digit
  }
  // d lies between 1 and 11, and 10 and 11 are both written as 1, so the check digit is never 0. A
  // sum of 130 leaves 9 and gives 2; a sum of 121 leaves 0, gives 11 and is written as 1.
  int d = 11 - soma % 11;
  c[4] = static_cast<char>('0' + (d > 9 ? 1 : d));
  return c;
}

std::string LinhaDigitavelDe(std::string_view codigo) {
  if (codigo.size() != 44)
    throw core::Exception("Código de barras inválido (" + std::string(codigo) +
                          "): são esperados 44 dígitos.");
  // The first field joins barcode offsets 0-3 with the first five digits of the free field
  // (19-23). Only nine of the ten bytes are used.
  char b1[10];
  std::memcpy(b1, codigo.data(), 4);
  std::memcpy(b1 + 4, codigo.data() + 19, 5);
  // Each of the three fields gets its own modulo-10 digit. The other two fields are the rest of
  // the free field, offsets 24-33 and 34-43.
  char d1 = DigitoModulo10(std::string_view(b1, 9))[0];
  char d2 = DigitoModulo10(codigo.substr(24, 10))[0];
  char d3 = DigitoModulo10(codigo.substr(34, 10))[0];
  // Starting from spaces leaves the separators at 11, 24, 37 and 39 already in place. The result
  // has the shape "AAAAA.AAAAX BBBBB.BBBBBX CCCCC.CCCCCX K" followed by a space and 14 digits.
  std::string r(54, ' ');
  char* p = r.data();
  std::memcpy(p, b1, 5);
  p[5] = '.';
  std::memcpy(p + 6, b1 + 5, 4);
  p[10] = d1;
  std::memcpy(p + 12, codigo.data() + 24, 5);
  p[17] = '.';
  std::memcpy(p + 18, codigo.data() + 29, 5);
  p[23] = d2;
  std::memcpy(p + 25, codigo.data() + 34, 5);
  p[30] = '.';
  std::memcpy(p + 31, codigo.data() + 39, 5);
  p[36] = d3;
  // The general check digit stands alone here, and the factor and value follow as one run of 14
  // digits, so the order differs from that of the barcode number.
  p[38] = codigo[4];
  std::memcpy(p + 40, codigo.data() + 5, 14);
  return r;
}

std::string TbkCobCodBar::LinhaDigitavel() const { return LinhaDigitavelDe(Codigo); }

std::string TbkCobCodBar::SequenciaBarras() const {
  static constexpr const char* kPadroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                               "10100", "01100", "00011", "10010", "01010"};
  std::string padroes;
  // Digits are encoded in pairs, so an odd count gets a leading zero; otherwise the last digit
  // would be dropped by the loop over groups of ten.
  if (Codigo.size() % 2 == 1) padroes = kPadroes[0];
  for (char c : Codigo) {
    if (c < '0' || c > '9') return "Erro";
    padroes += kPadroes[c - '0'];
  }
  // Takes elements alternately from the two digits of a pair: the first supplies the bars, the
  // second the spaces. For "12" the patterns 10001 and 01001 become 1001000011.
  static constexpr int kOrdem[10] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
  // The start has four elements and every pair adds ten, so bars stay on even indexes through to
  // the stop; Imagem relies on this to choose the colour. 44 digits give 4 + 220 + 3 = 227
  // elements.
  std::string r = "0000";
  for (size_t g = 0; g + 10 <= padroes.size(); g += 10)
    for (int k : kOrdem) r += padroes[g + k];
  r += "100";
  return r;
}

std::unique_ptr<TbkImagemBarras> TbkCobCodBar::Imagem() const {
  auto img = std::make_unique<TbkImagemBarras>();
  std::string seq = SequenciaBarras();
  // On a bad code the picture has no columns and a width of 0, and Texto is what tells the reader
  // about it.
  if (seq == "Erro") {
    img->Texto = "Erro";
    return img;
  }
  for (size_t i = 0; i < seq.size(); ++i) {
    bool preto = i % 2 == 0;
    // Wide elements take three columns and narrow ones a single column. A digit has two wide and
    // three narrow elements, 9 columns, so 44 digits with start (4) and stop (5) are 405 columns
    // wide.
    int n = seq[i] == '1' ? 3 : 1;
    for (int k = 0; k < n; ++k) img->Colunas.push_back(preto);
  }
  img->Largura = static_cast<int>(img->Colunas.size());
  return img;
}

// ---------------------------------------------------------------- title list

void TbkTituloList::Verificar(int index, int limite) const {
  // limite is exclusive: readers pass Count(), while Insert passes Count() + 1 so that an index
  // equal to Count() appends.
  if (index < 0 || index >= limite)
    throw core::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TbkTituloList::Add(const TbkTitulo& titulo) {
  // The copy is a plain TbkTitulo whatever the class of the argument, and the fields Assign skips
  // keep their defaults. To keep a derived title findable by FindInstanceOf, hand it over with
  // Insert or SetItems.
  auto copia = std::make_unique<TbkTitulo>();
  copia->Assign(titulo);
  itens_.push_back(std::move(copia));
  return Count() - 1;
}

void TbkTituloList::Insert(int index, std::unique_ptr<TbkTitulo> titulo) {
  Verificar(index, Count() + 1);
  // titulo must not be null, since Items dereferences whatever is stored at the index.
  itens_.insert(itens_.begin() + index, std::move(titulo));
}

TbkTitulo& TbkTituloList::Items(int index) const {
  Verificar(index, Count());
  return *itens_[index];
}

void TbkTituloList::SetItems(int index, std::unique_ptr<TbkTitulo> titulo) {
  Verificar(index, Count());
  itens_[index] = std::move(titulo);
}

int TbkTituloList::IndexOf(const TbkTitulo* titulo) const {
  // Compares addresses, not contents. A title passed to Add is not found by its own address,
  // because the list holds a copy.
  for (int i = 0; i < Count(); ++i)
    if (itens_[i].get() == titulo) return i;
  return -1;
}

int TbkTituloList::Remove(const TbkTitulo* titulo) {
  int i = IndexOf(titulo);
  // Erasing destroys the title, so the caller's pointer must not be used afterwards.
  if (i >= 0) itens_.erase(itens_.begin() + i);
  return i;
}

// ---------------------------------------------------------------- collection

bool TbkCobranca::GerarRemessa() {
  if (Titulos.Count() == 0)
    throw core::Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  // The field starts as tmRetorno, so anything other than the two remittance kinds is turned into
  // tmRemessa, while a test remittance stays a test.
  if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
  // The first title alone decides the bank; its rule then receives the whole collection.
  std::string codigo = Titulos.Items(0).CodigoBancoRegra();
  const TbkRegraBanco& regra = RegraParaOperacao(
      codigo, codigo, TbkOperacaoBanco::GerarRemessa,
      "Processamento de arquivos remessa / retorno para o banco %s não está disponível",
      "A geração de arquivo remessa para o banco %s não está disponível");
  core::TStringList remessa;
  // The lines are completed and converted in memory before the file is opened, because opening
  // truncates it. A rule that answers false or raises therefore leaves an existing file untouched.
  if (!regra.GerarRemessa(*this, remessa)) return false;
  std::string conteudo;
  for (const std::string& linha : remessa) conteudo += cnab::ParaAnsi(linha) + "\r\n";
  std::ofstream f(NomeArquivo, std::ios::binary | std::ios::trunc);
  if (f) f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  // A failed open also puts the stream in a failed state, so this one test covers both opening and
  // writing.
  if (!f) throw core::EInOutError("Não foi possível gravar o arquivo " + NomeArquivo);
  return true;
}

bool TbkCobranca::LerRetorno() {
  // Cleared before anything is checked, so the earlier titles are gone even when the call returns
  // false or raises.
  Titulos.Clear();
  std::error_code erro;
  // The overload with an error code makes an unreadable path count as missing instead of raising a
  // filesystem exception.
  if (!std::filesystem::is_regular_file(NomeArquivo, erro))
    throw core::Exception("O arquivo " + NomeArquivo + " não foi localizado");
  // The file is read a line at a time: first its opening, then, by the
  // bank's hook, the whole of it.
  std::string primeira;
  {
    // This reader looks at no more than three lines and ends with its block, before the second one
    // is opened on the same file.
    cnab::TLinhasDoArquivo inicio(NomeArquivo);
    int linhas = 0;
    while (linhas < 3 && inicio.Proxima()) {
      if (linhas == 0) primeira = inicio.Linha();
      ++linhas;
    }
    if (linhas < 3) return false;
  }
  std::string codigo;
  switch (core::Length(primeira)) {
    case 240:
      LayoutArquivo = laCNAB240;
      // Positions count from 1. LayoutArquivo is already set when this test fails, so it keeps the
      // detected layout even though the call raises.
      if (core::Copy(primeira, 143, 1) != "2")
        throw core::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
      codigo = core::Copy(primeira, 1, 3);
      break;
    case 400:
      LayoutArquivo = laCNAB400;
      if (core::Copy(primeira, 1, 19) != "02RETORNO01COBRANCA")
        throw core::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
      // With 400-character lines the bank code stands at positions 77-79, not at the start of the
      // line as in the 240 layout.
      codigo = core::Copy(primeira, 77, 3);
      break;
    default:
      LayoutArquivo = laOutro;
      throw core::Exception(NomeArquivo +
                            " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  }
  TipoMovimento = tmRetorno;
  const TbkRegraBanco& regra = RegraParaOperacao(
      codigo, codigo, TbkOperacaoBanco::LerRetorno,
      "Processamento de arquivos remessa / retorno para o banco %s não está disponível",
      "O processamento de arquivo retorno do banco %s não está disponível");
  // A fresh reader starts at the top again, so the bank's rule also gets the opening line already
  // examined here.
  cnab::TLinhasDoArquivo linhas(NomeArquivo);
  regra.LerRetorno(*this, linhas);
  return true;
}

// ---------------------------------------------------------------- registry use

const TbkRegraBanco& RegraParaOperacao(std::string_view codigo, std::string_view codigoMensagem,
                                       TbkOperacaoBanco op, std::string_view semClasse,
                                       std::string_view semOperacao) {
  // Separates an unknown bank from a known bank that lacks the operation, each with its own
  // message. Callers may invoke the hook for op directly on the result, since Oferece has been
  // asked.
  const TbkRegraBanco* regra = EncontrarRegraBanco(codigo);
  if (!regra) throw core::Exception(Preencher(semClasse, codigoMensagem));
  if (!regra->Oferece(op)) throw core::Exception(Preencher(semOperacao, codigoMensagem));
  return *regra;
}

bool FormatarBoletoSeDisponivel(const TbkTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                std::string& ANossoNumero, std::string& ACarteira,
                                std::string& AEspecieDocumento, std::string& AUsoBanco) {
  // Unlike RegraParaOperacao, a missing rule or operation is an ordinary answer here: the function
  // returns false and leaves the five output texts as the caller set them.
  const TbkRegraBanco* regra = EncontrarRegraBanco(ATitulo.CodigoBancoRegra());
  if (!regra || !regra->Oferece(TbkOperacaoBanco::FormatarBoleto)) return false;
  regra->FormatarBoleto(ATitulo, AAgenciaCodigoCedente, ANossoNumero, ACarteira, AEspecieDocumento,
                        AUsoBanco);
  return true;
}

}  // namespace nf::boletos
