// The fill routines of the four slip layouts: one frame (prepare the texts,
// compose the instruction lines, write each section, then the digitable
// line and the bars) with the differences of each layout where they fall.
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkBoleto.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::boletos {

namespace {

using std::string;
using L = TTipoLayoutBoleto;

// The four parts of a slip. The value picks the label names, through Sufixo, and also the bank
// box, the name rule and the positions in the methods below.
enum class Secao { Entrega, Recibo, Ficha, Compensacao };

// Ending shared by the labels of one section: "txtNossoNumero" becomes "txtNossoNumero2" for Ficha
// and stays bare for Recibo. Entrega takes the default branch. Label names are built from this
// text at run time, so a changed ending is not caught by the compiler.
const char* Sufixo(Secao s) {
  switch (s) {
    case Secao::Recibo: return "";
    case Secao::Ficha: return "2";
    case Secao::Compensacao: return "3";
    default: return "Entrega";
  }
}

string Maiusculas(const string& s) { return core::UpperCase(s); }
string Data(core::TDateTime d) { return core::FormatDateTime("dd/mm/yyyy", d); }
string Dinheiro(Currency v) { return core::FormatCurr("#,##0.00", v.ToDouble()); }
string Reais(Currency v) { return core::FormatCurr("R$ #,##0.00", v.ToDouble()); }

// Edit mask in the Delphi style: 0 is a digit place and a backslash makes the next character
// literal, so 12345678901 reads 123.456.789-01. The doubled backslashes are C++ escapes for a
// single one.
const char* kMascaraCPF = "!000\\.000\\.000\\-00;0; ";
const char* kMascaraCNPJ = "!00\\.000\\.000\\/0000\\-00;0; ";

// Texts worked out once by PrepararTextos and then reused in the sections, so the parts of one
// slip agree with each other.
struct Textos {
  string agenciaCodigo, nossoNumero, carteira, especie, usoBanco;
};

// Fills one form from one title. instrucoes_ is only ever appended to, so a second Executar on the
// same object would repeat the instruction lines; each slip needs its own object.
class Preenchimento {
public:
  // codigo_ is read through conta_, and members are initialised in declaration order, so conta_
  // must stay declared before codigo_.
  Preenchimento(TbkTitulo& t, TBoletoForm& f)
      : t_(t), f_(f), tipo_(f.Tipo()), conta_(t.Cedente.ContaBancaria), codigo_(conta_.Banco.Codigo()) {}

  // PrepararTextos goes first because it can throw, and at that point no label has been written.
  // The sections need both x_ and instrucoes_ complete, so they follow the two preparing steps.
  void Executar() {
    PrepararTextos();
    ComporInstrucoes();
    Titulo();
    // The key lines print this title's key: the barcode is read before them,
    // never left from a slip printed earlier.
    if (Banestes()) t_.CodigoBarra();
    // Visibility is set both ways on each run, so a band hidden for one title comes back for the
    // next that asks for it. The labels of a hidden band are not written.
    f_.QRBandComprovanteEntrega().Visible = t_.ImprimeComprovanteEntrega == aSim;
    if (t_.ImprimeComprovanteEntrega == aSim) Secao_(Secao::Entrega);
    Secao_(Secao::Recibo);
    f_.QRFichaRegistro().Visible = t_.ImprimeFichaRegistro == tSim;
    if (t_.ImprimeFichaRegistro == tSim) Secao_(Secao::Ficha);
    Secao_(Secao::Compensacao);
    CodigoDeBarras();
  }

private:
  bool Padrao() const { return tipo_ == L::Padrao; }
  bool Caixa() const { return tipo_ == L::Caixa; }
  bool Banestes() const { return tipo_ == L::Banestes; }
  bool SemRegistro() const { return tipo_ == L::SemRegistro; }

  report::TRLabel& Rotulo(const string& nome) { return f_.Label(nome); }
  void Escrever(const string& nome, const string& texto) { f_.Label(nome).Caption = texto; }

  // Steps 2 to 6: the five texts every section prints.
  void PrepararTextos() {
    // Cases that print the beneficiary code alone; the rest print agency, slash and code.
    const bool soCedente = SemRegistro() || (Padrao() && codigo_ == "399");
    x_.agenciaCodigo = soCedente ? t_.Cedente.CodigoCedente : conta_.CodigoAgencia + "/" + t_.Cedente.CodigoCedente;
    // The empty test comes first, so StrToFloat never receives an empty text. A number made of
    // zeros only, such as "000", converts to 0 and is refused as well.
    double valor = 0;
    if (t_.NossoNumero.empty() || (valor = core::StrToFloat(t_.NossoNumero)) == 0)
      throw core::Exception("Nosso Número em branco ou Inválido (" + t_.NossoNumero + ")!");
    // The check digit is joined with a hyphen only when the account asks for it with 1, and never
    // in SemRegistro: number 123 with digit 5 gives "123-5".
    x_.nossoNumero = !SemRegistro() && conta_.ImprimirDigitoBoleto == 1
                         ? t_.NossoNumero + "-" + t_.CalcularDigitoNossoNumero()
                         : t_.NossoNumero;
    x_.carteira = t_.Carteira;
    // especie and usoBanco get their value nowhere else in this class; if this call leaves them
    // alone they print blank. It runs last so that it receives the other three texts already
    // composed.
    FormatarBoletoSeDisponivel(t_, x_.agenciaCodigo, x_.nossoNumero, x_.carteira, x_.especie, x_.usoBanco);
  }

  // Steps 7 to 9.
  void ComporInstrucoes() {
    // Standard lines are gathered apart from the title's own, because their relative order is
    // decided further down.
    core::TStringList padrao;
    if (t_.GeraObsevacaoPadraoVariaveis == 1) {
      if (t_.DataProtesto != 0) padrao.Add("Protestar em " + Data(t_.DataProtesto));
      // The test is on the raw amount being nonzero. Without an abatement date the due date is
      // printed, so this sentence always carries a date, unlike the discount and interest lines,
      // which drop the phrase when their date is 0.
      if (t_.ValorAbatimento.Raw() != 0)
        padrao.Add("Conceder abatimento de " + Reais(t_.ValorAbatimento) + " para pagamento até " +
                   Data(t_.DataAbatimento != 0 ? t_.DataAbatimento : t_.DataVencimento));
      if (t_.ValorDesconto.Raw() != 0)
        padrao.Add("Conceder desconto de " + Reais(t_.ValorDesconto) +
                   (t_.DataDesconto != 0 ? " para pagamento até " + Data(t_.DataDesconto) : string()));
      if (t_.ValorMoraJuros.Raw() != 0)
        padrao.Add("Cobrar juros de " + Reais(t_.ValorMoraJuros) + " por dia de atraso" +
                   (t_.DataMoraJuros != 0 ? " para pagamento a partir de " + Data(t_.DataMoraJuros) : string()));
    }
    // Bank 329 prints the title's own instructions ahead of the standard ones; elsewhere the
    // standard ones lead.
    if (Padrao() && codigo_ == "329") {
      instrucoes_.AddStrings(t_.Instrucoes);
      instrucoes_.AddStrings(padrao);
    } else {
      instrucoes_.AddStrings(padrao);
      instrucoes_.AddStrings(t_.Instrucoes);
    }
    // With correspondent 320 the beneficiary's name, CNPJ and address close the instructions, in
    // every layout but Banestes. SemRegistro gets these two lines without the fiduciary notice
    // before them.
    if (!Banestes() && conta_.BancoCorrespondente == "320") {
      const TbkCedente& c = t_.Cedente;
      const TbkEndereco& e = c.Endereco;
      if (!SemRegistro()) instrucoes_.Add("Titulo cedido fiduciariamente, não pagar diretamente a " + c.RazaoSocial);
      instrucoes_.Add(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC);
      instrucoes_.Add(e.Rua + ", " + e.Numero + " - " + e.CEP() + " " + e.Bairro + " " + e.Cidade + " " +
                      e.Estado());
    }
  }

  // Step 10.
  void Titulo() {
    // The two forms differ in spacing as well as in case: outside SemRegistro the title starts
    // with a space and has two spaces before the bank name.
    f_.Report().Title = SemRegistro() ? "Cobrança - " + t_.NumeroDocumento + " - " + conta_.Banco.Nome() +
                                            " - Sacado: " + t_.Sacado.Nome
                                      : " Cobrança - " + t_.NumeroDocumento + "  " + conta_.Banco.Nome() +
                                            " - Sacado: " + t_.Sacado.Nome;
  }

  // ------------------------------------------------------------ bank box

  void CaixaDoBanco(Secao s) {
    const string sfx = Sufixo(s);
    report::TBand& band = s == Secao::Entrega  ? f_.QRBandComprovanteEntrega()
                          : s == Secao::Recibo ? f_.QRSubDetail1()
                          : s == Secao::Ficha  ? f_.QRFichaRegistro()
                                               : f_.bandDetalhe();
    switch (tipo_) {
      case L::Caixa:
        Escrever("txtNomeBanco" + sfx, "");
        break;
      case L::Banestes:
        break;
      case L::SemRegistro:
        Escrever("txtNomeBanco" + sfx, conta_.Banco.Nome());
        // Only the logo of 399 survives in this layout, whatever bank the account has.
        for (TLogoBanco* l : f_.LogosDe(band))
          if (l->Banco != "399") l->Esvaziar();
        break;
      case L::Padrao: {
        report::TRLabel& nome = Rotulo("txtNomeBanco" + sfx);
        nome.Caption = conta_.Banco.Nome();
        bool temLogo = false;
        for (TLogoBanco* l : f_.LogosDe(band)) {
          // Emptying the logos of other banks and noting a match happen in one pass; temLogo stays
          // false when the band has no logo for this bank.
          if (l->Banco == codigo_) temLogo = true;
          else l->Esvaziar();
        }
        // Beneath a logo only 399 and 356 keep their name. The delivery
        // receipt has no logo for 707 and 224: it shows the name instead of a
        // blank box.
        if (temLogo) {
          if (codigo_ != "399" && codigo_ != "356") nome.Caption.clear();
        } else {
          nome.Font.Size = codigo_ == "004" ? 8 : 10;
        }
        break;
      }
    }
    Escrever(s == Secao::Entrega ? "txtCodigoBancoEntrega" : "txtCodigoBanco" + sfx, CodigoDoBanco());
  }

  // Fixed codes apply to Padrao only and override the bank's own digit. For 237 the ending depends
  // on the correspondent: 229 gives "237-2", 707 gives "237-4", and any other falls through to the
  // bank's digit.
  string CodigoDoBanco() const {
    const string& corr = conta_.BancoCorrespondente;
    if (Padrao()) {
      if (codigo_ == "237" && corr == "229") return "237-2";
      if (codigo_ == "094") return "094-1";
      if (codigo_ == "748") return "748-X";
      if (codigo_ == "237" && corr == "707") return "237-4";
      if (codigo_ == "329") return "329-8";
    }
    return codigo_ + "-" + conta_.Banco.Digito();
  }

  // In Padrao the last case reads the bank name back from the label caption, not from the account,
  // so CaixaDoBanco must have run for the same section before this.
  void LegendaLocal(Secao s) {
    const string nome = s == Secao::Entrega ? "lblLocalPagamentoEntrega" : "lblLocalPagamento" + string(Sufixo(s));
    const string& corr = conta_.BancoCorrespondente;
    switch (tipo_) {
      case L::Caixa: Escrever(nome, "Local de Pagamento"); break;
      case L::Banestes: break;  // the form's captions print
      case L::SemRegistro: Escrever(nome, "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"); break;
      case L::Padrao: {
        string texto;
        if (codigo_ == "341") texto = "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
        else if (codigo_ == "399") texto = "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
        else if (codigo_ == "409") texto = "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
        else if (codigo_ == "001" || codigo_ == "329") texto = "Local de Pagamento";
        else if (codigo_ == "237" && (corr == "229" || corr == "707")) texto = "Local de Pagamento";
        else
          texto = "Local de Pagamento (Pagável preferencialmente em qualquer Agência " +
                  Rotulo(s == Secao::Entrega ? "txtNomeBancoEntrega" : "txtNomeBanco" + string(Sufixo(s))).Caption +
                  ")";
        Escrever(nome, texto);
        break;
      }
    }
  }

  // ------------------------------------------------------------ fields

  string NomeBeneficiario(Secao s) const {
    const string nome = Maiusculas(t_.Cedente.Nome);
    const string& corr = conta_.BancoCorrespondente;
    if (Banestes() && s != Secao::Ficha) return nome;
    if (corr == "707") return nome + " / BANCO DAYCOVAL S.A";
    if (s == Secao::Entrega) return nome;
    // An empty document number leaves the bare name, so no "CNPJ:" is printed without a number.
    if (corr == "637" || (SemRegistro() && s != Secao::Entrega))
      return t_.Cedente.NumeroCPFCGC.empty() ? nome : nome + "      CNPJ: " + t_.Cedente.NumeroCPFCGC;
    return nome;
  }

  // Places the beneficiary's name, address and caption according to whether there is an address to
  // print. SemRegistro has its own address labels, on the Recibo only, and returns before the
  // shared ones are looked up.
  void EnderecoBeneficiario(Secao s) {
    if (SemRegistro()) {
      if (s == Secao::Recibo) {
        Escrever("txtCedenteRuaNumeroComplementoBairro", t_.Cedente.Endereco.Rua);
        Escrever("txtCedenteCEPEstado", t_.Cedente.Endereco.Complemento);
      }
      return;
    }
    const string sfx = Sufixo(s);
    report::TRLabel& nome = Rotulo("txtNomeCedente" + sfx);
    report::TRLabel& endereco = Rotulo("txtEnderecoCedente" + sfx);
    report::TRLabel& legenda = Rotulo("lblNomeCedente" + sfx);
    struct Pos {
      double nomeTop, nomeLeft, endereco, legenda;
    };
    // Rows are Recibo, Ficha, Compensacao, with and without an address. On the Recibo the name
    // sits at top 61, left 48 with the address at 74; without an address it moves to top 71, left
    // 8.
    static constexpr Pos kCom[] = {{61, 48, 74, 63}, {59, 48, 72, 61}, {63, 48, 76, 65}};
    static constexpr Pos kSem[] = {{71, 8, 74, 61}, {68, 8, 72, 59}, {72, 8, 76, 61}};
    // Anything other than Recibo or Ficha takes row 2. Entrega never gets here, since Secao_
    // returns before the call.
    const int i = s == Secao::Recibo ? 0 : s == Secao::Ficha ? 1 : 2;
    // The Compensacao section of Banestes uses the arrangement without address even when the title
    // has one.
    const bool com = !t_.Cedente.EnderecoCedente.empty() && !(Banestes() && s == Secao::Compensacao);
    const Pos& p = com ? kCom[i] : kSem[i];
    nome.Top = p.nomeTop;
    nome.Left = p.nomeLeft;
    endereco.Top = p.endereco;
    legenda.Top = p.legenda;
    if (com) {
      endereco.Caption = t_.Cedente.EnderecoCedente;
      endereco.Visible = true;
    } else {
      // Cleared, hidden and sent back together; the other branch sets caption and visibility
      // again, so nothing of a previous address stays.
      endereco.Caption.clear();
      endereco.Visible = false;
      TBoletoForm::EnviarParaTras(endereco);
    }
  }

  // Only the exact text "S" names the Sacador/Avalista; an empty or different value names the
  // beneficiary.
  string CabecalhoInstrucoes(Secao s) const {
    const bool sacador = conta_.BoletoResponsabilidade == "S";
    if (Caixa()) {
      if (!sacador) return "Instruções (Texto de Responsabilidade do Beneficiário)";
      return s == Secao::Ficha ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                               : "Instruções (Texto de Responsabilidade do Sacador/Avalista)";
    }
    return sacador ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                     "Sacador/Avalista.)"
                   : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                     "beneficiário.)";
  }

  // The inscription type, not the length of the number, picks the mask. Other types print the
  // number as stored, with neither prefix nor mask.
  string DocumentoSacado() const {
    const TbkPessoa& s = t_.Sacado;
    switch (s.TipoInscricao) {
      case tiPessoaFisica: return "CPF: " + FormatarMascara(kMascaraCPF, s.NumeroCPFCGC);
      case tiPessoaJuridica: return "CNPJ: " + FormatarMascara(kMascaraCNPJ, s.NumeroCPFCGC);
      default: return s.NumeroCPFCGC;
    }
  }

  // Shows either the digitable line or the ordinary receipt caption at the head of the Recibo.
  // Both branches set caption, visibility and stacking, so the outcome does not depend on how the
  // form was left. These labels have no suffix, so this is called for the Recibo alone.
  void ChaveDeLeitura() {
    const bool mostra = t_.Cedente.LinhaDigitavelRecibPagador == "1";
    report::TRLabel& linha = Rotulo("txtLinhaDigitavel");
    report::TRLabel& sacado = Rotulo("lblReciboSacado");
    report::TRLabel& pagador = Rotulo("lblReciboPagador");
    if (mostra) {
      // CodigoBarra hands back an owned object that dies at the end of this statement, so the line
      // has to be copied into the caption here.
      linha.Caption = t_.CodigoBarra()->LinhaDigitavel();
      linha.Visible = true;
      TBoletoForm::TrazerParaFrente(linha);
      sacado.Visible = false;
      TBoletoForm::EnviarParaTras(sacado);
      pagador.Visible = true;
      pagador.Caption = "Recibo Pagador";
    } else {
      linha.Caption.clear();
      TBoletoForm::EnviarParaTras(linha);
      linha.Visible = false;
      sacado.Visible = true;
      TBoletoForm::TrazerParaFrente(sacado);
      pagador.Visible = false;
      pagador.Caption.clear();
    }
  }

  // Writes one section. The common labels come first, Entrega stops there, and the other three go
  // on to the full set.
  void Secao_(Secao s) {
    const string sfx = Sufixo(s);
    const bool entrega = s == Secao::Entrega;
    // An unregistered title of bank 341 prints without carteira, amounts of deduction, addition
    // and total, or the captions of those boxes.
    const bool unregistered341 = Padrao() && codigo_ == "341" && t_.CobrancaRegistrada == 0;
    if (s == Secao::Recibo && (Padrao() || Banestes())) ChaveDeLeitura();
    CaixaDoBanco(s);
    LegendaLocal(s);

    report::TRLabel& local = Rotulo("txtLocalPagamento" + sfx);
    // Bank 409 keeps the payment place in the case it was typed; the others get capitals.
    local.Caption = Padrao() && codigo_ == "409" ? t_.LocalPagamento : Maiusculas(t_.LocalPagamento);
    if (Padrao() && !entrega) local.Font.Size = codigo_ == "001" ? 7 : 8;
    Escrever("txtDataVencimento" + sfx, Data(t_.DataVencimento));
    Escrever("txtNomeCedente" + sfx, NomeBeneficiario(s));
    Escrever("txtAgenciaCodigoCedente" + sfx, x_.agenciaCodigo);
    Escrever("txtNumeroDocumento" + sfx, t_.NumeroDocumento);
    Escrever("txtNossoNumero" + sfx, x_.nossoNumero);
    Escrever("txtEspecieMoeda" + sfx,
             (Padrao() && codigo_ == "399") || SemRegistro() ? "REAL" : "R$");
    Escrever("txtValorDocumento" + sfx, Dinheiro(t_.ValorDocumento));
    Escrever(entrega ? "txtSacadoNomeEntrega" : "txtSacadoNome" + sfx, Maiusculas(t_.Sacado.Nome));
    // This is the day of printing, not a date of the title. SemRegistro shows it only on the
    // delivery receipt.
    Escrever("txtDataProcessamento" + sfx, SemRegistro() && !entrega ? string() : Data(core::Date()));
    // The delivery receipt ends here. Labels written below this point are never looked up with the
    // "Entrega" ending.
    if (entrega) return;

    EnderecoBeneficiario(s);
    Escrever("lblInstrucoes" + sfx, CabecalhoInstrucoes(s));
    Escrever("txtDataDocumento" + sfx, Data(t_.DataDocumento));
    Escrever("txtEspecieDocumento" + sfx, SemRegistro()                    ? string()
                                          : Padrao() && codigo_ == "399" ? string("PD")
                                                                         : x_.especie);
    Escrever("txtAceite" + sfx, SemRegistro() ? string() : t_.AceiteDocumento == adSim ? "S" : "N");
    Escrever("txtUsoBanco" + sfx, x_.usoBanco);
    string carteira = x_.carteira;
    if (unregistered341) carteira.clear();
    else if (Padrao() && codigo_ == "033" && carteira == "101") carteira = "RCR";
    Escrever("txtCarteira" + sfx, carteira);
    Escrever("txtQuantidadeMoeda" + sfx, "");
    Escrever("txtValorMoeda" + sfx, "");
    report::TRMemo& memo = f_.Memo("txtInstrucoes" + sfx);
    // Clearing first keeps the lines from piling up when the same form is filled again.
    memo.Lines.Clear();
    memo.Lines.AddStrings(instrucoes_);
    // Only amounts above zero are printed; zero leaves the box blank instead of showing 0.00. The
    // two amounts below follow the same rule.
    Escrever("txtValorDescontoAbatimento" + sfx,
             t_.DescontoAbatimento.Raw() > 0 && !unregistered341 ? Dinheiro(t_.DescontoAbatimento) : string());
    Escrever("txtValorDescontoAbatimentoB" + sfx, "");
    Escrever("txtValorMoraMulta" + sfx, "");
    Escrever("txtValorMoraMultaB" + sfx,
             t_.ValorOutrosCreditos.Raw() > 0 && !unregistered341 ? Dinheiro(t_.ValorOutrosCreditos) : string());
    Escrever("txtValorCobrado" + sfx,
             t_.ValorCobrado.Raw() > 0 && !unregistered341 ? Dinheiro(t_.ValorCobrado) : string());
    if (unregistered341) {
      Escrever("lblOutrasDeducoes" + sfx, "");
      Escrever("lblOutrosAcrescimos" + sfx, "");
    }
    Escrever("txtSacadoCPFCGC" + sfx, DocumentoSacado());
    const TbkEndereco& e = t_.Sacado.Endereco;
    Escrever("txtSacadoRuaNumeroComplemento" + sfx, Maiusculas(e.Rua + ", " + e.Numero + "   " + e.Complemento));
    // CEP, district, city and state share one label, set apart by four spaces; the CEP mask puts
    // the hyphen after the fifth digit, as in 01234-567.
    Escrever("txtSacadoCEPBairroCidadeEstado" + sfx,
             Maiusculas(FormatarMascara("00000-000;0; ", e.CEP()) + "    " + e.Bairro + "    " + e.Cidade + "    " +
                        e.Estado()));
    // SemRegistro and unregistered titles of 399 leave the code blank; other slips repeat the
    // nosso número here.
    const bool semBaixa = SemRegistro() || (Padrao() && codigo_ == "399" && t_.CobrancaRegistrada == 0);
    Escrever("txtCodigoBaixa" + sfx, semBaixa ? string() : x_.nossoNumero);
    // Ficha is skipped for the guarantor. Where there is none, the caption is blanked along with
    // the name and number, so no empty heading prints.
    if (s != Secao::Ficha) {
      if (!t_.SacadoAvalista.Nome.empty()) {
        Escrever("txtSacadoAvalistaNome" + sfx, Maiusculas(t_.SacadoAvalista.Nome));
        Escrever("txtSacadoAvalistaCPFCGC" + sfx,
                 "CNPJ: " + FormatarMascara(kMascaraCNPJ, t_.SacadoAvalista.NumeroCPFCGC));
      } else {
        Escrever("lblSacadoAvalista" + sfx, "");
        Escrever("txtSacadoAvalistaNome" + sfx, "");
        Escrever("txtSacadoAvalistaCPFCGC" + sfx, "");
      }
    }
    // These names are spelled out one by one because they do not follow Sufixo: the middle one has
    // different capitals.
    if (Padrao() || Banestes())
      Escrever(s == Secao::Recibo ? "txtCIP" : s == Secao::Ficha ? "txtCip2" : "txtCIP3", conta_.CIP);
    if (SemRegistro()) Escrever("txtParcela" + sfx, t_.Parcela);
    // The key labels number the Recibo as 1, where Sufixo gives nothing. ChaveASBACE is read here
    // after Executar has called CodigoBarra for this layout.
    if (Banestes())
      Escrever(string("txtChaveASBACE") + (s == Secao::Recibo ? "1" : s == Secao::Ficha ? "2" : "3"),
               "CHAVE ASBACE: " + t_.ChaveASBACE);
  }

  // Step 15.
  void CodigoDeBarras() {
    // One object supplies both the digits and the bars, so the two belong to the same reading of
    // the title.
    std::unique_ptr<TbkCobCodBar> cb = t_.CodigoBarra();
    const string linha = cb->LinhaDigitavel();
    Escrever("txtLinhaDigitavel3", linha);
    if (Caixa()) Escrever("txtLinhaDigitavel4", linha);
    std::vector<double> larguras;
    const string seq = cb->SequenciaBarras();
    // "Erro" is the failure mark of the sequence. larguras then stays empty and is still assigned,
    // so the image loses any bars it had. Otherwise each '1' becomes width 3 and any other
    // character width 1: "1001" gives 3, 1, 1, 3.
    if (seq != "Erro")
      for (char e : seq) larguras.push_back(e == '1' ? 3 : 1);
    f_.Barras("imgCodigoBarras3").Bars = std::move(larguras);
  }

  // The title, form and account are held by reference and not owned, so they must outlive this
  // object.
  TbkTitulo& t_;
  TBoletoForm& f_;
  const L tipo_;
  const TbkContaBancaria& conta_;
  const string codigo_;
  Textos x_;
  core::TStringList instrucoes_;
};

}  // namespace

// The object lives for this one statement, so each call starts with empty texts and instructions.
// The exception for an invalid nosso número passes through to the caller.
void PreencherLayout(TbkTitulo& titulo, TBoletoForm& form) { Preenchimento(titulo, form).Executar(); }

}  // namespace nf::boletos
