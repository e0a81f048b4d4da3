// The boleto form and the outside engine: the account and the one
// collection document of the selection's current receivable, written as
// the tables below say (object path, property, value rule, in order), then
// printed without preview.
#include <optional>

#include "boletos/EdocImpressaoBoleto.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::boletos {

namespace {

// What the value rules read: the form (its selection's current row, its
// parameter queries and fields), the engine settings, the receivable's
// observation after its variables were replaced, and the engine itself.
struct TContextoCobreBemX {
  // Two contexts are built per print, one for the account rows and one for the layout and document
  // rows. Nothing carries over between them except what sits on the form or in the engine.
  TContextoCobreBemX(TF_eDocImpressaoBoleto& form, ICobreBemX* e) : f(form), engine(e) {}
  TF_eDocImpressaoBoleto& f;
  // Filled only by ConfigurarContaCobreBemX. The document's context keeps the default value, so a
  // rule that reads these settings belongs in the account table.
  TConfiguracaoCobreBemX configuracao;
  // True when an observation row exists and its text is not null, so a stored but empty text still
  // counts and is written.
  bool temObservacao = false;
  std::string observacao;
  std::string htmlBanco;
  ICobreBemX* engine = nullptr;
  // Stays -1 until DocumentosCobrancaAdd returns the index. Tables applied before that may hold
  // account rows only.
  int documento = -1;

  // Fields are read from the live cursor each time a rule runs, so the selection must stay on the
  // same receivable until the last table is applied.
  db::TDataSet& q() const { return f.Q_Impressao_Boleto_Laser; }
  std::string Texto(const char* campo) const { return q().FieldByName(campo).AsString(); }
  core::Variant Valor(const char* campo) const { return q().FieldByName(campo).Value(); }
};

// Where a row writes: the account (and its objects), a document (and its
// objects), or the document's one payer address entry.
enum class TAlvoCobreBemX { Conta, Documento, EmailSacado };

// A value, or nothing when the row does not apply.
using TValorCobreBemX = std::optional<core::Variant>;
using TRegraCobreBemX = TValorCobreBemX (*)(TContextoCobreBemX& c);

// One write to the engine. Rows run in table order and a property may appear twice, in which case
// the later write replaces the earlier one.
struct TPropriedadeCobreBemX {
  TAlvoCobreBemX alvo;
  const char* objeto;  // path from the account or the document; "" itself
  const char* propriedade;
  // A plain function pointer, so the lambdas cannot capture and must reach everything through the
  // context. Returning nullopt leaves the property untouched, which differs from writing 0 or an
  // empty text.
  TRegraCobreBemX valor;
};

std::string Hoje() { return core::FormatDateTime("dd/mm/yyyy", core::Date()); }

// The next five paths are used from the account. The document has a PadroesBoleto object of its
// own, so the row's alvo, not the path, decides which one is written.
constexpr const char* kSmtp = "PadroesBoleto.PadroesBoletoEmail.SMTP";
constexpr const char* kEmail = "PadroesBoleto.PadroesBoletoEmail";
constexpr const char* kPadroesEmail = "PadroesBoleto.PadroesBoletoEmail.PadroesEmail";
constexpr const char* kEmailFrom = "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom";
constexpr const char* kImpresso = "PadroesBoleto.PadroesBoletoImpresso";
// This path starts at the document, not at the account.
constexpr const char* kControle = "ControleProcessamentoDocumento";

using A = TAlvoCobreBemX;

// The account: its agency, account and beneficiary codes, the engine's own
// number range (fixed: the slip's number goes on the document), the mail
// settings and the printed slip's images.
const TPropriedadeCobreBemX kContaCobreBemX[] = {
    {A::Conta, "", "CodigoAgencia",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // Needs Q_AgenciaBoleto open for the current account, which is why RegistrarTituloCorrente
       // runs before this table is applied.
       db::TDataSet& a = c.f.Q_AgenciaBoleto;
       std::string codigo = a.FieldByName("CODIGO_AGENCIA_DEFAULT").AsString();
       const std::string digito = core::Trim(a.FieldByName("DIGITO_AGENCIA_DEFAULT").AsString());
       // The hyphen is added only when there is a digit: "1234" with "5" gives "1234-5", and with
       // a blank digit stays "1234".
       if (!digito.empty()) codigo += "-" + a.FieldByName("DIGITO_AGENCIA_DEFAULT").AsString();
       return codigo;
     }},
    {A::Conta, "", "NumeroContaCorrente",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       return c.Texto("CONTA_CORRENTE_DEFAULT") + "-" + c.Texto("DIGITO_CONTA_CORRENTE_DEFAULT");
     }},
    {A::Conta, "", "CodigoCedente",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return core::Trim(c.Texto("CODIGO_CEDENTE_FORMATADO")); }},
    {A::Conta, "", "InicioNossoNumero", [](TContextoCobreBemX&) -> TValorCobreBemX { return "1"; }},
    {A::Conta, "", "FimNossoNumero", [](TContextoCobreBemX&) -> TValorCobreBemX { return "4"; }},
    {A::Conta, "", "ProximoNossoNumero", [](TContextoCobreBemX&) -> TValorCobreBemX { return "2"; }},
    {A::Conta, kSmtp, "Servidor", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.configuracao.Servidor; }},
    {A::Conta, kSmtp, "Porta", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.configuracao.Porta; }},
    {A::Conta, kSmtp, "Usuario", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.configuracao.Usuario; }},
    {A::Conta, kSmtp, "Senha", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.configuracao.Senha; }},
    {A::Conta, kEmail, "URLImagensCodigoBarras",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.configuracao.URLImagensCodigoBarras; }},
    {A::Conta, kEmail, "URLLogotipo",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.configuracao.URLLogotipo; }},
    {A::Conta, kPadroesEmail, "Assunto", [](TContextoCobreBemX&) -> TValorCobreBemX { return "Boleto de Cobrança"; }},
    {A::Conta, kEmailFrom, "Endereco",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("EMAIL_FINANCEIRO"); }},
    {A::Conta, kEmailFrom, "Nome", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("NOME_EMPRESA"); }},
    {A::Conta, kPadroesEmail, "FormaEnvio", [](TContextoCobreBemX&) -> TValorCobreBemX { return 0; }},
    {A::Conta, kImpresso, "CaminhoImagensCodigoBarras",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.f.CaminhoExe.AsString(); }},
    {A::Conta, kImpresso, "ArquivoLogotipo",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.f.CaminhoExe.AsString() + "BannerCBX.gif"; }},
    {A::Conta, kImpresso, "MargemSuperior", [](TContextoCobreBemX&) -> TValorCobreBemX { return 3; }},
};

// The layout: the bank's own HTML receipt when it has one.
const TPropriedadeCobreBemX kLeiauteCobreBemX[] = {
    {A::Conta, kImpresso, "LayoutBoleto",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // Tests the same htmlBanco as the next rule, so the personalised layout is chosen exactly
       // when its HTML is also written. Change both together.
       return c.htmlBanco.empty() ? "CarnetReciboTopo" : "PadraoReciboPersonalizado";
     }},
    {A::Conta, kImpresso, "HTMLReciboPersonalizado",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       if (c.htmlBanco.empty()) return std::nullopt;
       return c.htmlBanco;
     }},
};

// The collection document of the receivable.
const TPropriedadeCobreBemX kDocumentoCobreBemX[] = {
    {A::Documento, "", "NumeroDocumento",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return AjustaNomeArquivo(c.Texto("NUMERO_DOCUMENTO")); }},
    {A::Documento, "", "NomeSacado", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("NOME_CLIENTE"); }},
    {A::Documento, "", "CPFSacado",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // Only "F" selects the CPF. Every other value, blank included, goes to the CNPJ row, and
       // both read the number from CNPJ_CLIENTE.
       if (c.Texto("TIPO_INSCRICAO") != "F") return std::nullopt;
       return c.Texto("CNPJ_CLIENTE");
     }},
    {A::Documento, "", "CNPJSacado",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // The exact opposite of the CPF test, so one and only one of the two properties is written
       // per document.
       if (c.Texto("TIPO_INSCRICAO") == "F") return std::nullopt;
       return c.Texto("CNPJ_CLIENTE");
     }},
    {A::Documento, "", "EnderecoSacado", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("ENDERECO"); }},
    {A::Documento, "", "BairroSacado", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("BAIRRO"); }},
    {A::Documento, "", "CidadeSacado", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("CIDADE"); }},
    {A::Documento, "", "EstadoSacado", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("UF"); }},
    {A::Documento, "", "CepSacado", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("CEP"); }},
    {A::Documento, "", "DataDocumento", [](TContextoCobreBemX&) -> TValorCobreBemX { return Hoje(); }},
    {A::Documento, "", "DataProcessamento", [](TContextoCobreBemX&) -> TValorCobreBemX { return Hoje(); }},
    {A::Documento, "", "DataVencimento",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       if (c.q().FieldByName("DATA_VENCIMENTO").IsNull()) return std::nullopt;
       return core::FormatDateTime("dd/mm/yyyy", c.q().FieldByName("DATA_VENCIMENTO").AsDateTime());
     }},
    {A::Documento, "", "ValorDocumento",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.q().FieldByName("VALOR").AsFloat(); }},
    {A::Documento, "", "ValorJurosDiaAtraso",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // MORA_DIARIA holds an amount or a percentage depending on Calculo_Mora. This row takes it
       // as an amount, the next one as a percentage under METODO_C.
       if (c.f.Calculo_Mora == "METODO_C") return std::nullopt;
       return c.q().FieldByName("MORA_DIARIA").AsFloat();
     }},
    {A::Documento, "", "PercentualJurosDiaAtraso",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       if (c.f.Calculo_Mora != "METODO_C") return std::nullopt;
       return c.q().FieldByName("MORA_DIARIA").AsFloat();
     }},
    {A::Documento, "", "valorMultaAtraso",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // The fine follows the same scheme with a different letter: METODO_A means MULTA is a
       // percentage, anything else an amount.
       if (c.f.Calculo_Multa == "METODO_A") return std::nullopt;
       return c.q().FieldByName("MULTA").AsFloat();
     }},
    {A::Documento, "", "PercentualMultaAtraso",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       if (c.f.Calculo_Multa != "METODO_A") return std::nullopt;
       return c.q().FieldByName("MULTA").AsFloat();
     }},
    // This receivable's abatement mark: an observation that states the
    // abatement keeps it off the slip's field, so the amount shows once.
    {A::Documento, "", "ValorDesconto",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       db::TDataSet& p = c.f.Q_Parametros;
       // Relies on two earlier steps: AbrirParametros, which none of the engine methods below
       // calls, and the observation's replacement, which sets ObservacaoValorAbatimento. If any
       // condition fails, 0 is written instead of leaving the property alone.
       if (!p.IsEmpty() && p.FieldByName("DESCONTO_ABATIMENTO_BOLETO").AsInteger() == 1 &&
           c.f.ObservacaoValorAbatimento == 0)
         return c.q().FieldByName("DESCONTO_ABATIMENTO").AsFloat();
       return 0.0;
     }},
    // Cleared after the interest rows, except a daily percentage, which
    // would otherwise never reach the slip.
    {A::Documento, "", "PercentualJurosDiaAtraso",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // With METODO_C and a rate of 2, the earlier row wrote 2 and this one writes nothing, so 2
       // stands. With any other method the earlier row wrote nothing and this one sets 0.
       if (c.f.Calculo_Mora == "METODO_C") return std::nullopt;
       return 0;
     }},
    {A::Documento, "", "ValorOutrosAcrescimos", [](TContextoCobreBemX&) -> TValorCobreBemX { return 0; }},
    {A::Documento, "PadroesBoleto", "Demonstrativo", [](TContextoCobreBemX&) -> TValorCobreBemX { return ""; }},
    {A::Documento, "PadroesBoleto", "InstrucoesCaixa",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       if (!c.temObservacao) return std::nullopt;
       return c.observacao;
     }},
    {A::EmailSacado, "EnderecosEmailSacado", "Add",
     [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.Texto("NOME_CLIENTE"); }},
    {A::Documento, kControle, "Imprime", [](TContextoCobreBemX&) -> TValorCobreBemX { return 0; }},
    {A::Documento, kControle, "EnviaEmail", [](TContextoCobreBemX&) -> TValorCobreBemX { return 0; }},
    {A::Documento, kControle, "GravaRemessa", [](TContextoCobreBemX&) -> TValorCobreBemX { return 0; }},
    {A::Documento, "", "NossoNumero", [](TContextoCobreBemX& c) -> TValorCobreBemX { return c.f.NumeroBoletoTitulo; }},
    // The engine computes the check digit when the number is shorter than
    // its mask allows with a digit.
    {A::Documento, "", "CalculaDacNossoNumero",
     [](TContextoCobreBemX& c) -> TValorCobreBemX {
       // Lengths are counted in characters, not bytes. With a mask of 10 characters, a number of 1
       // to 10 gives true, while 11 is taken to carry its digit already and gives false. An empty
       // number also gives false.
       const size_t n = core::ToU32(c.f.NumeroBoletoTitulo).size();
       return n > 0 && n < core::ToU32(c.engine->MascaraNossoNumero()).size() + 1;
     }},
};

// The array is taken by reference so that its size is deduced, and a row added to a table is
// applied without touching any count.
template <size_t N>
void Aplica(const TPropriedadeCobreBemX (&linhas)[N], TContextoCobreBemX& c) {
  for (const TPropriedadeCobreBemX& l : linhas) {
    // Each rule is evaluated just before its own write, so it sees the engine as the preceding
    // rows left it.
    TValorCobreBemX v = l.valor(c);
    if (!v) continue;
    switch (l.alvo) {
      case A::Conta:
        c.engine->EscreverPropriedade(l.objeto, l.propriedade, *v);
        break;
      case A::Documento:
        c.engine->EscreverPropriedadeDocumento(c.documento, l.objeto, l.propriedade, *v);
        break;
      case A::EmailSacado:
        // For this target the row's objeto and propriedade are not passed on; they only label the
        // row. The value goes in as text.
        c.engine->EnderecosEmailSacadoAdd(c.documento, v->AsString(), "");
        break;
    }
  }
}

// The bank as the slip lays it out (107 and 741 on bank 237's layout).
std::string BancoDoBoleto(double codigo, const std::string& texto) {
  // The code is compared as an integer, but the column's own text is returned for other banks: 107
  // gives "237", while 341 gives back its text unchanged.
  const int banco = static_cast<int>(codigo);
  return banco == 107 || banco == 741 ? "237" : texto;
}

}  // namespace

std::string TF_eDocImpressaoBoleto::CarregarLayoutHtmlBanco(double codigoBanco) {
  // A local query, so none of the form's open queries is disturbed.
  db::TQuery q;
  consulta::Prepara(q, "Q_LayoutHtmlBanco");
  q.SQL.SetText(
      "SELECT /*PRG# 9070*/ B.HTML_BOLETO_COBREBEMX\n"
      "  FROM KORVA_FIN.BANCO B\n"
      " WHERE B.CODIGO_BANCO = :CODIGO_BANCO\n"
      "   AND B.HTML_BOLETO_COBREBEMX IS NOT NULL");
  q.ParamByName("CODIGO_BANCO").SetAsFloat(codigoBanco);
  q.Open();
  // The statement filters out null layouts, so an unknown bank and a bank without HTML both end
  // here with no row and give "", which selects the standard layout.
  return q.IsEmpty() ? std::string() : q.FieldByNumber(1).AsString();
}

// The order is fixed: the engine must exist before the account is written, and the account comes
// before the document. A refusal in either step leaves by exception, so the print is never
// reached.
void TF_eDocImpressaoBoleto::ImprimirBoletoCobreBemX() {
  // Codigo_Banco must already belong to the current receivable, because RegistrarTituloCorrente is
  // called only in the next step. The assignment also releases the engine of the previous print.
  CobreBemX = CriarCobreBemX(kProgramaCobreBemX,
                             BancoDoBoleto(Codigo_Banco, Q_Impressao_Boleto_Laser.FieldByName("CODIGO_BANCO").AsString()));
  ConfigurarContaCobreBemX();
  PreencherDocumentoCobreBemX();
  CobreBemX->ImprimeBoletosSemPreview();
}

void TF_eDocImpressaoBoleto::ConfigurarContaCobreBemX() {
  std::string pasta;
  // Without a parameter row the folder stays empty and falls into the same refusal as a blank one.
  if (!Q_ParametrosFinanceiro.IsEmpty())
    pasta = core::Trim(Q_ParametrosFinanceiro.FieldByName("CAMINHO_IMAGENS_COBREBEMX").AsString());
  // Refuses before anything is written to the engine. The two texts differ only in the trailing
  // space, hence the second argument.
  if (pasta.empty())
    Recusa("É necessário informar o caminho das imagens nos Parâmetros Financeiro! ",
           "É necessário informar o caminho das imagens nos Parâmetros Financeiro!");
  // The image rules append file names directly, so "/img" must become "/img/" to yield
  // "/img/BannerCBX.gif". Calling back() is valid only because the empty case has already left.
  if (pasta.back() != '/') pasta += '/';
  // Must be set before the table is applied, since the image rules read the folder from this
  // field.
  CaminhoExe = pasta;
  // Opens Q_AgenciaBoleto for the CodigoAgencia rule and records the bank fields that
  // PreencherDocumentoCobreBemX uses afterwards.
  RegistrarTituloCorrente();
  TContextoCobreBemX c(*this, CobreBemX.get());
  c.configuracao = ConfiguracaoCobreBemX();
  Aplica(kContaCobreBemX, c);
}

void TF_eDocImpressaoBoleto::PreencherDocumentoCobreBemX() {
  db::TDataSet& q = Q_Impressao_Boleto_Laser;
  TContextoCobreBemX c(*this, CobreBemX.get());
  c.htmlBanco = CarregarLayoutHtmlBanco(Codigo_Banco);

  // This receivable's observation, so that its marks are its own.
  ObservacaoValorAbatimento = 0;
  // Both marks are form fields that outlive one receivable. With no observation the replacement
  // does not run, and a mark left at 1 would wrongly keep the abatement off this slip.
  ObservacaoDiasProtesto = 0;
  // Closed first so that the new parameters take effect when it is opened again.
  Q_Observacao_Banco.Close();
  // A correspondent bank takes precedence: its observation is used when there is one, otherwise
  // that of Codigo_Banco.
  Q_Observacao_Banco.ParamByName("BANCO").SetValue(Banco_Correspondente.IsNull() ? core::Variant(Codigo_Banco)
                                                                                 : Banco_Correspondente);
  // The account is the receivable's default one even when the bank above is the correspondent.
  Q_Observacao_Banco.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
  Q_Observacao_Banco.Open();
  c.temObservacao = !Q_Observacao_Banco.IsEmpty() && !Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").IsNull();
  // The final 0 is the value option, the same one GerenciarGeracaoBoleto uses. The replacement
  // also sets the marks, so it must come before the document table, whose ValorDesconto rule reads
  // them.
  if (c.temObservacao)
    c.observacao = SubstituirVariaveisObservacao(Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").AsString(),
                                                 Q_Observacao_Banco.FieldByName("GERAR_OBS_PADRAO_VARIAVEIS").AsInteger(),
                                                 0);

  // These rows write to the account, so they can run before the document exists.
  Aplica(kLeiauteCobreBemX, c);
  // Emptied first so that the print contains this receivable's document and no other.
  CobreBemX->DocumentosCobrancaClear();
  c.documento = CobreBemX->DocumentosCobrancaAdd();
  Aplica(kDocumentoCobreBemX, c);

  // Read back from the engine after all rows are applied, so the check covers the number the
  // engine actually holds rather than the one sent to it.
  const std::string numero = CobreBemX->NossoNumeroDocumento(c.documento);
  // Text that does not convert falls back to 0, so blank, "000" and non-numeric values are all
  // refused here, before printing.
  if (core::Trim(numero).empty() || core::StrToFloatDef(core::Trim(numero), 0) == 0)
    Recusa("Nosso Número em branco ou Inválido (" + numero + ")");
}

}  // namespace nf::boletos
