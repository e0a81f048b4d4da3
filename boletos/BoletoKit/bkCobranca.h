// The boleto component's data model: one bank slip (TbkTitulo) with the
// parties, addresses, accounts and bank it owns, its barcode object, the
// owning list of titles and the collection (TbkCobranca).
//
// Ownership: a title owns its three parties and its instruction list; a party
// owns its address and its account; an account owns its bank. Owned parts are
// members, created and destroyed with their owner and filled in place (copy
// with Assign, never replace). What a read hands out (CodigoBarra, Imagem) is
// new at every read and belongs to the reader.
//
// Every failure is a core::Exception with a Portuguese message; the component
// catches none. Bank rules are reached by the beneficiary's bank code through
// the registry of bkBancos.h.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

namespace nf::boletos {

enum TTipoInscricao : uint8_t { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento : uint8_t { adSim, adNao };
enum TImprimeComprovanteEntrega : uint8_t { aSim, aNao };
enum TImprimeFichaRegistro : uint8_t { tSim, tNao };
enum TEmissaoBoleto : uint8_t { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo : uint8_t { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento : uint8_t { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };
enum TEspecieDocumento : uint8_t {
  edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
  edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
  edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
  edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
  edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria,
  edNotaPromissoriaRural, edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo,
  edTriplicataMercantil, edTriplicataServico, edWarrant
};
enum TTipoOcorrencia : uint8_t {
  toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
  toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
  toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
  toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
  toRemessaOutrasOcorrencias, toRetornoRegistroConfirmado, toRetornoRegistroRecusado,
  toRetornoComandoRecusado, toRetornoLiquidado, toRetornoLiquidadoEmCartorio,
  toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro,
  toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado,
  toRetornoBaixadoPorDevolucao, toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto,
  toRetornoRecebimentoInstrucaoBaixar, toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
  toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
  toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
  toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
  toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
  toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
  toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
  toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa,
  toRetornoRecebimentoInstrucaoProtestar, toRetornoProtestado,
  toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
  toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
  toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
  toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
  toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio,
  toRetornoRecebimentoInstrucaoDispensarJuros, toRetornoJurosDispensados,
  toRetornoManutencaoTituloVencido, toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
  toRetornoTipoCobrancaAlterado, toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto,
  toRetornoDebitoCustasAntecipadas, toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital,
  toRetornoProtestoOuSustacaoEstornado, toRetornoDebitoTarifas, toRetornoAcertoDepositaria,
  toRetornoOutrasOcorrencias
};

// Money: signed fixed point with four decimals. A double is rounded to the
// nearest 1/10000 (ties to even), as the original's money type.
class Currency {
public:
  constexpr Currency() = default;
  Currency(double v);  // NOLINT: implicit, as the original assigns floats
  static constexpr Currency FromRaw(int64_t raw) { Currency c; c.raw_ = raw; return c; }
  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / 10000.0; }
  // Whole cents, ties to even (the original's Round of value * 100).
  int64_t Centavos() const;
  friend constexpr bool operator==(Currency a, Currency b) { return a.raw_ == b.raw_; }
private:
  int64_t raw_ = 0;
};

class TbkEndereco {
public:
  std::string Rua, Numero, Complemento, Bairro, Cidade;
  std::string EMail;
  const std::string& Estado() const { return estado_; }
  void SetEstado(std::string_view uf);  // at most 2 characters; longer is cut
  const std::string& CEP() const { return cep_; }
  void SetCEP(std::string_view cep);    // "-" and "." dropped, then at most 8 characters; longer is cut
  void Assign(const TbkEndereco& o);
private:
  std::string estado_, cep_;
};

class TbkBanco {
public:
  // Normalised to three characters, zero-padded on the left; "000" (also an
  // empty text) stores the empty code.
  const std::string& Codigo() const { return codigo_; }
  void SetCodigo(std::string_view codigo);
  // Modulo-11 digit of the code (weights up to 9); empty for an empty code.
  std::string Digito() const;
  // Asked of the bank rule at every read; raises the registry's messages.
  std::string Nome() const;
  void Assign(const TbkBanco& o) { SetCodigo(o.Codigo()); }
private:
  std::string codigo_;
};

class TbkContaBancaria {
public:
  TbkBanco Banco;
  std::string CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
  std::string BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
  std::string NumeroContaCorrespondente, DigitoContaCorrespondente;
  std::string CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
  int ImprimirDigitoBoleto = 0;
  int NossoNumeroRegraPadrao = 0;
  std::string BoletoResponsabilidade;
  // Copies the bank and the account's own numbers; the correspondent fields,
  // CIP and the three printing switches stay as they are.
  void Assign(const TbkContaBancaria& o);
};

class TbkPessoa {
public:
  TbkPessoa() = default;
  TbkPessoa(const TbkPessoa&) = delete;
  TbkPessoa& operator=(const TbkPessoa&) = delete;
  virtual ~TbkPessoa() = default;

  TTipoInscricao TipoInscricao = tiPessoaFisica;
  std::string NumeroCPFCGC, Nome, EnderecoCedente, RazaoSocial;
  TbkEndereco Endereco;
  TbkContaBancaria ContaBancaria;
  void Assign(const TbkPessoa& o);
};

class TbkCedente : public TbkPessoa {
public:
  std::string CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco;
  std::string CodigoCedente, DigitoCodigoCedente, LinhaDigitavelRecibPagador;
  bool Cedente7posicoes = false;
  // TbkPessoa::Assign, then the agreement and beneficiary codes;
  // IdentificacaoEmpresa and CodigoEmpresaBanco are not copied.
  void Assign(const TbkCedente& o);
};

// One pixel column per narrow element; `Colunas[i]` true is black.
struct TbkImagemBarras {
  int Largura = 0;
  int Altura = 50;
  std::vector<bool> Colunas;
  std::string Texto;  // "Erro" when the code held a non-digit
};

// A black-and-white picture of a slip, 96 pixels per inch, rows top down.
struct TbkImagem {
  int Largura = 0, Altura = 0;
  std::vector<bool> Preto;  // Largura * Altura, row after row
  bool Pixel(int x, int y) const { return Preto[static_cast<size_t>(y) * Largura + x]; }
  // Writes the picture as a PNG file (replacing it); raises
  // report::EReportError when the file cannot be written.
  void SalvarPNG(const std::string& caminho) const;
};

class TbkCobCodBar {
public:
  std::string Codigo;
  // The 54-character digitable line of Codigo (which must hold 44 digits;
  // otherwise core::Exception).
  std::string LinhaDigitavel() const;
  // Interleaved 2 of 5 elements ("1" wide, "0" narrow) with start and stop;
  // "Erro" when Codigo holds a non-digit.
  std::string SequenciaBarras() const;
  // A new picture of the bars; the reader owns it.
  std::unique_ptr<TbkImagemBarras> Imagem() const;
};

// The 44-digit barcode number from its parts: bank code (3), due-date factor
// (4), value in cents (10 digits) and free field (25). Checks the widths and
// digits of each part (core::Exception otherwise) and inserts the general
// check digit at position 5.
std::string MontarCodigoBarra(std::string_view banco, std::string_view fator,
                              std::string_view valor, std::string_view campoLivre);
// The digitable line of a 44-digit barcode number.
std::string LinhaDigitavelDe(std::string_view codigo);

class TbkTitulo {
public:
  TbkTitulo();
  TbkTitulo(const TbkTitulo&) = delete;
  TbkTitulo& operator=(const TbkTitulo&) = delete;
  virtual ~TbkTitulo() = default;

  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  std::string OcorrenciaOriginal, MotivoRejeicaoComando;
  std::string LocalPagamento = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
  TbkCedente Cedente;
  TbkPessoa Sacado;
  TbkPessoa SacadoAvalista;
  std::string SeuNumero, NossoNumero, NumeroDocumento, Carteira;
  TAceiteDocumento AceiteDocumento = adNao;
  TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
  TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  core::TDateTime DataProcessamento = 0, DataDocumento = 0, DataVencimento = 0, DataOcorrencia = 0,
                  DataCredito = 0, DataAbatimento = 0, DataDesconto = 0, DataMoraJuros = 0,
                  DataProtesto = 0, DataBaixa = 0;
  Currency ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorMoraJuros,
      ValorIOF, ValorOutrasDespesas, ValorOutrosCreditos;
  core::TStringList Instrucoes;
  TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
  Currency DescontoAbatimento, ValorCobrado;
  std::string Parcela;
  int TipoIdentificadorBoleto = 4;
  int CobrancaRegistrada = 1;
  std::string DataJuliana;
  std::string ChaveASBACE;  // written by every read of CodigoBarra
  int GeraObsevacaoPadraoVariaveis = 0;

  // Copies everything but DataJuliana and ChaveASBACE into this title.
  void Assign(const TbkTitulo& o);

  // The check digit of NossoNumero from the bank's rule (also the read of
  // DigitoNossoNumero).
  std::string CalcularDigitoNossoNumero() const;
  std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }

  // A new barcode object for this title; the reader owns it. Sets
  // ChaveASBACE. Refuses (core::Exception) a title without due date, a due
  // date before the factor's base, a value below zero or above
  // 99.999.999,99, and a bank rule whose free field is not 25 digits.
  std::unique_ptr<TbkCobCodBar> CodigoBarra();

  // The three texts read as numbers with the module's number format, added
  // and written back in the general format. A text that is not a number
  // raises core::EConvertError.
  std::string ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                         const std::string& Valor3) const;

  // The printed slip (bkBoletoSaida.cpp), on the layout of the title's bank:
  // preview, print on the layout's printer, or a PDF file in the private
  // temporary folder, printed ("I") or previewed ("V") afterwards when the
  // first character of Operacao asks. OrigemGeracao "A" keeps the layout's
  // printer, any other value first chooses a PDF printer. GerarPDF empties
  // MensagemInstrucao and hands back the instruction lines of the slip; it
  // returns the file's full path.
  void Visualizar();
  void Imprimir();
  std::string GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                       core::TStringList& MensagemInstrucao);
  // A new picture of the first page of the default layout (whatever the
  // bank) filled with this title, and of its compensation part: the part
  // from (35, 720) to the page's bottom right at (762, H), stretched to the
  // picture's width and H - 719 high. The reader owns them.
  std::unique_ptr<TbkImagem> ImagemBoleto();
  std::unique_ptr<TbkImagem> ImagemFichaCompensacao();

  // The bank code used to find the rule: the beneficiary bank's code widened
  // to three characters ("000" for an empty code).
  std::string CodigoBancoRegra() const;
};

// An owning list of titles: removing or replacing an item destroys it.
class TbkTituloList {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  // A copy of the title (by Assign) is appended; the caller keeps its own.
  int Add(const TbkTitulo& titulo);
  // The list takes the given title over.
  void Insert(int index, std::unique_ptr<TbkTitulo> titulo);
  TbkTitulo& Items(int index) const;  // core::EListError out of range
  void SetItems(int index, std::unique_ptr<TbkTitulo> titulo);  // destroys the one replaced
  // Removes and destroys that very object; -1 (and nothing destroyed) when absent.
  int Remove(const TbkTitulo* titulo);
  int IndexOf(const TbkTitulo* titulo) const;
  void Clear() { itens_.clear(); }
  // First index from startAt whose title is a T (exact: of exactly that
  // class); -1 when none or startAt is past the end.
  template <class T>
  int FindInstanceOf(bool exact = true, int startAt = 0) const {
    for (int i = startAt < 0 ? 0 : startAt; i < Count(); ++i) {
      TbkTitulo* t = itens_[i].get();
      if (exact ? typeid(*t) == typeid(T) : dynamic_cast<T*>(t) != nullptr) return i;
    }
    return -1;
  }
private:
  void Verificar(int index, int limite) const;
  std::vector<std::unique_ptr<TbkTitulo>> itens_;
};

// A collection of titles and one collection file. The bank's rule writes or
// reads the lines; this frame finds the rule and handles the file.
class TbkCobranca {
public:
  std::string NomeArquivo;
  int NumeroArquivo = 0;
  core::TDateTime DataArquivo = 0;
  TLayoutArquivo LayoutArquivo = laCNAB400;
  TTipoMovimento TipoMovimento = tmRetorno;
  TbkTituloList Titulos;

  // Asks the first title's bank for the remittance lines and, when it answers
  // true, writes them to NomeArquivo (Windows-1252, CR LF), replacing the
  // file.
  // False: nothing written. Raises for an empty collection and a bank
  // without remittance files; a failing remittance writes nothing.
  bool GerarRemessa();
  // Empties Titulos and reads NomeArquivo: false when it has fewer than three
  // lines; otherwise the layout is told by the first line's length and the
  // bank named in it fills Titulos. Raises for a missing file and a file of
  // no known layout.
  bool LerRetorno();

  // A new plain-text report of the file and of every title; the caller owns
  // it. Raises the registry's message for a party whose bank has no rule.
  core::TStringList Relatorio() const;
};

}  // namespace nf::boletos
