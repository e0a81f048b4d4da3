// The outside boleto engines: the installation's library, reached through
// its C table, and the module's own boleto component behind the same calls.
#include "boletos/CobreBemX.h"

#include <dlfcn.h>

#include <map>
#include <vector>

#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"

namespace nf::boletos {

// --- settings ---------------------------------------------------------------------------------

std::string PastaBibliotecaCobreBemX() {
  // Surrounding blanks are trimmed first, so a setting made only of spaces counts as unset and
  // yields "".
  std::string pasta = core::Trim(core::Setting("NF_COBREBEMX_PASTA", "cobrebemx_pasta"));
  if (pasta.empty()) return "";
  // The empty case has already returned, so reading pasta[0] is valid here. A relative folder is
  // refused because the loader would resolve it against the process's current directory.
  if (pasta[0] != '/')
    throw EOleError("A pasta do componente " + std::string(kProgramaCobreBemX) +
                    " deve ser um caminho absoluto: " + pasta);
  // CriarCobreBemX appends the file name directly to this result, so the slash must be there:
  // "/opt/motor" becomes "/opt/motor/" and then "/opt/motor/libcobrebemx.so".
  if (pasta.back() != '/') pasta += '/';
  return pasta;
}

// Starts from the struct's defaults and overwrites only what is configured. The port is the one
// value that is checked, and a bad one raises instead of falling back to 25.
TConfiguracaoCobreBemX ConfiguracaoCobreBemX() {
  TConfiguracaoCobreBemX c;
  // Writes to the target only when the setting has text, so an unset server stays "localhost". An
  // empty setting therefore cannot blank out a default.
  auto ler = [](const char* ambiente, const char* chave, std::string& valor) {
    std::string v = core::Setting(ambiente, chave);
    if (!v.empty()) valor = v;
  };
  ler("NF_COBREBEMX_SMTP_SERVIDOR", "cobrebemx_smtp_servidor", c.Servidor);
  std::string porta = core::Setting("NF_COBREBEMX_SMTP_PORTA", "cobrebemx_smtp_porta");
  if (!porta.empty()) {
    int p = 0;
    // The range test runs only after the conversion succeeds. " 587 " is accepted as 587, while
    // "0", "70000" and "abc" all raise with the text as it was configured.
    if (!core::TryStrToInt(core::Trim(porta), p) || p < 1 || p > 65535)
      throw core::EConvertError("A configuração cobrebemx_smtp_porta não é uma porta válida: '" + porta + "'");
    c.Porta = p;
  }
  ler("NF_COBREBEMX_SMTP_USUARIO", "cobrebemx_smtp_usuario", c.Usuario);
  ler("NF_COBREBEMX_SMTP_SENHA", "cobrebemx_smtp_senha", c.Senha);
  ler("NF_COBREBEMX_URL_IMAGENS", "cobrebemx_url_imagens", c.URLImagensCodigoBarras);
  ler("NF_COBREBEMX_URL_LOGOTIPO", "cobrebemx_url_logotipo", c.URLLogotipo);
  return c;
}

namespace {

// --- the installation's library -----------------------------------------------------------------

class TCobreBemXBiblioteca : public ICobreBemX {
public:
  // Loads the library, checks its table and opens one account, in that order. A constructor that
  // throws never reaches the destructor, so each failure after dlopen has to close the handle
  // itself.
  TCobreBemXBiblioteca(const std::string& caminho, const std::string& programa) {
    // An absolute path: the loader never searches for it elsewhere.
    handle_ = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's undefined functions at load, so a missing dependency shows
    // up here and not in the middle of a print. RTLD_LOCAL keeps its symbols from being used to
    // resolve libraries loaded later.
    if (!handle_) {
      // dlerror may return null, and building a string from a null pointer is undefined, hence the
      // fallback to "".
      const char* e = dlerror();
      throw EOleError("O componente " + programa + " não está disponível (" + caminho + "): " + (e ? e : ""));
    }
    auto entrada = reinterpret_cast<TCobreBemXEntrada>(dlsym(handle_, "CobreBemX_Api"));
    api_ = entrada ? entrada() : nullptr;
    // The version is compared before the function pointers are read, and the || chain stops at the
    // first failure, so a table of another version is not read past its version field. After this
    // test every call below can use its pointer without checking it. A function added to
    // TCobreBemXApi should be added here too.
    if (!api_ || api_->versao != COBREBEMX_VERSAO_API || !api_->Criar || !api_->Liberar || !api_->UltimoErro ||
        !api_->EscreverPropriedade || !api_->MascaraNossoNumero || !api_->DocumentosCobrancaClear ||
        !api_->DocumentosCobrancaAdd || !api_->EnderecosEmailSacadoAdd || !api_->NossoNumeroDocumento ||
        !api_->ImprimeBoletosSemPreview) {
      dlclose(handle_);
      throw EOleError("A biblioteca " + caminho + " não é um componente " + programa + " desta versão.");
    }
    conta_ = api_->Criar(programa.c_str());
    // No account exists yet, so UltimoErro, which takes one, cannot be asked for a text; the
    // message is made here from the program name.
    if (!conta_) {
      dlclose(handle_);
      throw EOleError("Classe não registrada: " + programa);
    }
  }
  ~TCobreBemXBiblioteca() override {
    // The account must be released before dlclose: Liberar is code inside the library, and api_
    // points to a table the library handed out, so both are gone once it is unloaded.
    api_->Liberar(conta_);
    dlclose(handle_);
  }

  void EscreverPropriedade(const std::string& objeto, const std::string& propriedade,
                           const core::Variant& valor) override {
    // -1 is the table's document number for the account itself, which lets both property calls
    // share Escreve.
    Escreve(-1, objeto, propriedade, valor);
  }
  std::string MascaraNossoNumero() override { return Texto(api_->MascaraNossoNumero(conta_)); }
  void DocumentosCobrancaClear() override { Confere(api_->DocumentosCobrancaClear(conta_)); }
  int DocumentosCobrancaAdd() override {
    int documento = -1;
    // Confere raises on failure, so the -1 set above is not returned as a document number when the
    // engine reports an error.
    Confere(api_->DocumentosCobrancaAdd(conta_, &documento));
    return documento;
  }
  void EscreverPropriedadeDocumento(int documento, const std::string& objeto, const std::string& propriedade,
                                    const core::Variant& valor) override {
    Escreve(documento, objeto, propriedade, valor);
  }
  void EnderecosEmailSacadoAdd(int documento, const std::string& Nome, const std::string& Endereco) override {
    Confere(api_->EnderecosEmailSacadoAdd(conta_, documento, Nome.c_str(), Endereco.c_str()));
  }
  std::string NossoNumeroDocumento(int documento) override {
    return Texto(api_->NossoNumeroDocumento(conta_, documento));
  }
  void ImprimeBoletosSemPreview() override { Confere(api_->ImprimeBoletosSemPreview(conta_)); }

private:
  // Translates a Variant into the C value and sends it. The struct starts as tipo 0 with zeroed
  // fields, and each case fills only the field that its tipo announces.
  void Escreve(int documento, const std::string& objeto, const std::string& propriedade, const core::Variant& v) {
    TCobreBemXValor valor{0, nullptr, 0, 0};
    // Declared outside the switch because valor.texto points into it: the buffer has to stay alive
    // until the engine call after the switch returns.
    std::string texto;
    switch (v.VarType()) {
      case core::varEmpty:
      // Empty and null both stay at tipo 0, so the engine receives "no value" and not an empty
      // text or a zero.
      case core::varNull:
        break;
      case core::varBoolean:
        valor.tipo = 4;
        valor.inteiro = v.AsBoolean() ? 1 : 0;
        break;
      case core::varSmallint:
      case core::varInteger:
      case core::varInt64:
        valor.tipo = 2;
        valor.inteiro = v.AsInt64();
        break;
      case core::varDouble:
      // Currency crosses as a double, since the C value has no decimal type of its own.
      case core::varCurrency:
        valor.tipo = 3;
        valor.real = v.AsFloat();
        break;
      // Strings land here along with any kind not listed above, so such a value reaches the engine
      // as its AsString text.
      default:
        valor.tipo = 1;
        texto = v.AsString();
        valor.texto = texto.c_str();
    }
    Confere(api_->EscreverPropriedade(conta_, documento, objeto.c_str(), propriedade.c_str(), &valor));
  }
  void Confere(int codigo) {
    // Suits the calls that answer a status code, where 0 is success; the calls that answer a text
    // go through Texto, where null marks the failure.
    if (codigo != 0) Falha();
  }
  std::string Texto(const char* t) {
    // Falha does not return, so the pointer is valid below. The return copies it into a
    // std::string, which matters because the engine's text lasts only until its next call.
    if (!t) Falha();
    return t;
  }
  [[noreturn]] void Falha() {
    // Must be the first engine call after the failed one, since any other would replace the stored
    // text. A null or empty text gives way to a general message.
    const char* e = api_->UltimoErro(conta_);
    throw EOleError(e && *e ? e : "Falha do componente " + std::string(kProgramaCobreBemX));
  }

  void* handle_ = nullptr;
  const TCobreBemXApi* api_ = nullptr;
  // The engine's account, passed as first argument to every table call except Criar. Created in
  // the constructor and released in the destructor.
  void* conta_ = nullptr;
};

// --- the module's own boleto component ------------------------------------------------------------

// Where a property goes: the account or a document, the object's path and
// the property's name, as the engine's calls name them (any letter case).
struct TNomeCobreBemX {
  bool documento;
  const char* objeto;
  const char* propriedade;
};
// Every name the component answers; the ones the slip does not print (the
// mail settings, the engine's own layout and images, the processing
// switches) are accepted and kept.
const TNomeCobreBemX kNomesComponente[] = {
    {false, "", "CodigoAgencia"},
    {false, "", "NumeroContaCorrente"},
    {false, "", "CodigoCedente"},
    {false, "", "InicioNossoNumero"},
    {false, "", "FimNossoNumero"},
    {false, "", "ProximoNossoNumero"},
    {false, "PadroesBoleto.PadroesBoletoEmail.SMTP", "Servidor"},
    {false, "PadroesBoleto.PadroesBoletoEmail.SMTP", "Porta"},
    {false, "PadroesBoleto.PadroesBoletoEmail.SMTP", "Usuario"},
    {false, "PadroesBoleto.PadroesBoletoEmail.SMTP", "Senha"},
    {false, "PadroesBoleto.PadroesBoletoEmail", "URLImagensCodigoBarras"},
    {false, "PadroesBoleto.PadroesBoletoEmail", "URLLogotipo"},
    {false, "PadroesBoleto.PadroesBoletoEmail.PadroesEmail", "Assunto"},
    {false, "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom", "Endereco"},
    {false, "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom", "Nome"},
    {false, "PadroesBoleto.PadroesBoletoEmail.PadroesEmail", "FormaEnvio"},
    {false, "PadroesBoleto.PadroesBoletoImpresso", "CaminhoImagensCodigoBarras"},
    {false, "PadroesBoleto.PadroesBoletoImpresso", "ArquivoLogotipo"},
    {false, "PadroesBoleto.PadroesBoletoImpresso", "MargemSuperior"},
    {false, "PadroesBoleto.PadroesBoletoImpresso", "LayoutBoleto"},
    {false, "PadroesBoleto.PadroesBoletoImpresso", "HTMLReciboPersonalizado"},
    {true, "", "NumeroDocumento"},
    {true, "", "NomeSacado"},
    {true, "", "CPFSacado"},
    {true, "", "CNPJSacado"},
    {true, "", "EnderecoSacado"},
    {true, "", "BairroSacado"},
    {true, "", "CidadeSacado"},
    {true, "", "EstadoSacado"},
    {true, "", "CepSacado"},
    {true, "", "DataDocumento"},
    {true, "", "DataProcessamento"},
    {true, "", "DataVencimento"},
    {true, "", "ValorDocumento"},
    {true, "", "ValorJurosDiaAtraso"},
    {true, "", "PercentualJurosDiaAtraso"},
    {true, "", "ValorMultaAtraso"},
    {true, "", "PercentualMultaAtraso"},
    {true, "", "ValorDesconto"},
    {true, "", "ValorOutrosAcrescimos"},
    {true, "", "NossoNumero"},
    {true, "", "CalculaDacNossoNumero"},
    {true, "PadroesBoleto", "Demonstrativo"},
    {true, "PadroesBoleto", "InstrucoesCaixa"},
    {true, "ControleProcessamentoDocumento", "Imprime"},
    {true, "ControleProcessamentoDocumento", "EnviaEmail"},
    {true, "ControleProcessamentoDocumento", "GravaRemessa"},
};

// The property's key ("OBJETO|PROPRIEDADE"); EOleError for a name the
// component does not have.
std::string Chave(bool documento, const std::string& objeto, const std::string& propriedade) {
  // Matches object and property ignoring case, and keeps account names apart from document names:
  // "NossoNumero" is known for a document but not for the account. The key is upper-cased, so
  // "nossonumero" and "NossoNumero" share the entry "|NOSSONUMERO".
  for (const TNomeCobreBemX& n : kNomesComponente)
    if (n.documento == documento && core::SameText(objeto, n.objeto) && core::SameText(propriedade, n.propriedade))
      return core::UpperCase(objeto) + "|" + core::UpperCase(propriedade);
  const std::string nome = objeto.empty() ? propriedade : objeto + "." + propriedade;
  throw EOleError("Nome desconhecido no componente " + std::string(kProgramaCobreBemX) + ": " + nome);
}

using TPropriedades = std::map<std::string, core::Variant>;

// Reads with the key format that Chave writes, so the two must change together. A property never
// written, a null and an empty value all read as "". Names are not checked against the table here,
// so a misspelt one also reads as "".
std::string Texto(const TPropriedades& p, const char* objeto, const char* propriedade) {
  auto i = p.find(core::UpperCase(objeto) + "|" + core::UpperCase(propriedade));
  return i == p.end() || i->second.IsNullOrEmpty() ? std::string() : i->second.AsString();
}
// Looks only at the document's own properties, whose object is "", hence keys such as
// "|VALORDOCUMENTO". Absent or empty gives 0, which Titulo takes as "not given" for percentages
// and fines.
double Numero(const TPropriedades& p, const char* propriedade) {
  auto i = p.find("|" + core::UpperCase(propriedade));
  return i == p.end() || i->second.IsNullOrEmpty() ? 0.0 : i->second.AsFloat();
}
// Goes through the value's text form. A missing date gives 0, while text that is present but not a
// date raises with the property's name.
core::TDateTime Data(const TPropriedades& p, const char* propriedade) {
  core::TDateTime d = 0;
  const std::string t = Texto(p, "", propriedade);
  if (!t.empty() && !core::TryStrToDate(t, d)) throw EOleError("Data inválida em " + std::string(propriedade) + ": " + t);
  return d;
}

// "1234-5" as code and digit (no "-": no digit).
std::pair<std::string, std::string> CodigoDigito(const std::string& texto) {
  // Splits at the last hyphen, so "12-345-6" gives "12-345" and "6", and "1234-" gives an empty
  // digit.
  size_t p = texto.rfind('-');
  if (p == std::string::npos) return {texto, ""};
  return {texto.substr(0, p), texto.substr(p + 1)};
}

// Only gathers properties until the print call, when Titulo turns each document into a TbkTitulo.
// Properties may therefore be written in any order between adding a document and printing. Account
// properties survive DocumentosCobrancaClear, and printing does not remove documents, so a new
// batch needs a clear first or the old slips print again.
class TCobreBemXComponente : public ICobreBemX {
public:
  explicit TCobreBemXComponente(std::string banco) : banco_(std::move(banco)) {}

  void EscreverPropriedade(const std::string& objeto, const std::string& propriedade,
                           const core::Variant& valor) override {
    // Chave raises for an unknown name before anything is stored. Writing a property twice keeps
    // the last value.
    conta_[Chave(false, objeto, propriedade)] = valor;
  }
  // The component computes every own number's check digit itself: its
  // mask is wider than any bank's number, so a number never counts as one
  // that already carries its digit.
  std::string MascaraNossoNumero() override { return std::string(20, '9'); }
  void DocumentosCobrancaClear() override { documentos_.clear(); }
  int DocumentosCobrancaAdd() override {
    documentos_.emplace_back();
    // The number is the position in documentos_: the third document gets 2, and after a clear
    // numbering starts again at 0.
    return static_cast<int>(documentos_.size()) - 1;
  }
  void EscreverPropriedadeDocumento(int documento, const std::string& objeto, const std::string& propriedade,
                                    const core::Variant& valor) override {
    Documento(documento)[Chave(true, objeto, propriedade)] = valor;
  }
  void EnderecosEmailSacadoAdd(int documento, const std::string&, const std::string&) override {
    Documento(documento);  // the slip is printed, never mailed
  }
  std::string NossoNumeroDocumento(int documento) override { return Texto(Documento(documento), "", "NossoNumero"); }

  void ImprimeBoletosSemPreview() override {
    for (const TPropriedades& d : documentos_) Titulo(d)->Imprimir();
  }

private:
  // The reference is into the vector, so it may dangle once DocumentosCobrancaAdd grows it; the
  // callers here use it at once and do not keep it. The check on negative numbers has to come
  // before the cast to size_t, which would turn -1 into a huge index.
  TPropriedades& Documento(int documento) {
    if (documento < 0 || documento >= static_cast<int>(documentos_.size()))
      throw EOleError("Documento de cobrança inexistente: " + std::to_string(documento));
    return documentos_[static_cast<size_t>(documento)];
  }

  // Builds a fresh slip from the account's and one document's properties. Both maps are only read,
  // so printing again gives slips from the same data.
  std::unique_ptr<TbkTitulo> Titulo(const TPropriedades& d) const {
    auto t = std::make_unique<TbkTitulo>();
    TbkContaBancaria& conta = t->Cedente.ContaBancaria;
    conta.Banco.SetCodigo(banco_);
    std::tie(conta.CodigoAgencia, conta.DigitoAgencia) = CodigoDigito(Texto(conta_, "", "CodigoAgencia"));
    std::tie(conta.NumeroConta, conta.DigitoConta) = CodigoDigito(Texto(conta_, "", "NumeroContaCorrente"));
    std::tie(t->Cedente.CodigoCedente, t->Cedente.DigitoCodigoCedente) =
        CodigoDigito(Texto(conta_, "", "CodigoCedente"));
    // The name table has no property for the assignor's name, so the e-mail sender's name supplies
    // it.
    t->Cedente.Nome = Texto(conta_, "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom", "Nome");

    t->NumeroDocumento = Texto(d, "", "NumeroDocumento");
    t->Sacado.Nome = Texto(d, "", "NomeSacado");
    const std::string cpf = Texto(d, "", "CPFSacado");
    // A CPF decides the kind of payer and wins if a CNPJ was written too. With neither, the payer
    // counts as a company with an empty number.
    t->Sacado.TipoInscricao = cpf.empty() ? tiPessoaJuridica : tiPessoaFisica;
    t->Sacado.NumeroCPFCGC = cpf.empty() ? Texto(d, "", "CNPJSacado") : cpf;
    t->Sacado.Endereco.Rua = Texto(d, "", "EnderecoSacado");
    t->Sacado.Endereco.Bairro = Texto(d, "", "BairroSacado");
    t->Sacado.Endereco.Cidade = Texto(d, "", "CidadeSacado");
    t->Sacado.Endereco.SetEstado(Texto(d, "", "EstadoSacado"));
    t->Sacado.Endereco.SetCEP(Texto(d, "", "CepSacado"));
    t->DataDocumento = Data(d, "DataDocumento");
    t->DataProcessamento = Data(d, "DataProcessamento");
    t->DataVencimento = Data(d, "DataVencimento");

    const double valor = Numero(d, "ValorDocumento");
    t->ValorDocumento = valor;
    const double percentualJuros = Numero(d, "PercentualJurosDiaAtraso");
    // A percentage takes precedence over a fixed amount and is turned into money per day: 0.2 on a
    // document of 1500 gives 0.2 / 100 * 1500 = 3.
    t->ValorMoraJuros = percentualJuros != 0 ? percentualJuros / 100 * valor : Numero(d, "ValorJurosDiaAtraso");
    t->DescontoAbatimento = Numero(d, "ValorDesconto");
    t->ValorOutrasDespesas = Numero(d, "ValorOutrosAcrescimos");

    // The cashier's instructions, then the fine, which the slip has no
    // field for.
    t->Instrucoes.SetText(Texto(d, "PadroesBoleto", "InstrucoesCaixa"));
    const double percentualMulta = Numero(d, "PercentualMultaAtraso");
    const double valorMulta = Numero(d, "ValorMultaAtraso");
    // At most one fine line is added, the percentage winning over the amount. It must follow
    // SetText, which sets the instructions' text as a whole.
    if (percentualMulta != 0)
      t->Instrucoes.Add("Após o vencimento cobrar multa de " + core::FormatFloat(",0.00", percentualMulta) + "%");
    else if (valorMulta != 0)
      t->Instrucoes.Add("Após o vencimento cobrar multa de R$ " + core::FormatFloat(",0.00", valorMulta));

    std::string numero = Texto(d, "", "NossoNumero");
    // A number the engine is not to compute the digit of carries it last.
    auto calcula = d.find("|CALCULADACNOSSONUMERO");
    // The last character goes only if the flag was written, has a value and is false: "12345678"
    // then becomes "1234567", leaving the digit to be computed by the component. An unwritten flag
    // leaves the number whole. The test for an empty number is needed because pop_back on an empty
    // string is undefined.
    if (calcula != d.end() && !calcula->second.IsNullOrEmpty() && !calcula->second.AsBoolean() && !numero.empty())
      numero.pop_back();
    t->NossoNumero = numero;
    return t;
  }

  std::string banco_;
  TPropriedades conta_;
  // Indexed by the number DocumentosCobrancaAdd returned.
  std::vector<TPropriedades> documentos_;
};

}  // namespace

std::unique_ptr<ICobreBemX> CriarCobreBemX(const std::string& programa, const std::string& codigoBanco) {
  const std::string pasta = PastaBibliotecaCobreBemX();
  // Once a folder is configured the library is the only choice: a failed load raises and does not
  // fall back to the built-in component. The bank code is not passed on, and it is the library
  // that judges the program name.
  if (!pasta.empty()) return std::make_unique<TCobreBemXBiblioteca>(pasta + kArquivoBibliotecaCobreBemX, programa);
  // The built-in component answers to a single program name, compared without regard to case.
  if (!core::SameText(programa, kProgramaCobreBemX)) throw EOleError("Classe não registrada: " + programa);
  return std::make_unique<TCobreBemXComponente>(codigoBanco);
}

}  // namespace nf::boletos
