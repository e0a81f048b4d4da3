// TF_eDocImpressaoBoleto (unit U_EdocImpressaoBoleto), the bank-slip
// (boleto) form: the manager creates it, never shows it, gives it a company
// and a send mode and calls GerenciarGeracaoBoleto. This unit holds its
// components and fields, its creation, the selection texts it keeps, the
// number draw and the stored slip rows, the filling of the boleto component
// from the selection's current receivable, and the duplicata report; the
// stored slips' loading and printing, the merged print and the laser print
// (EdocImpressaoBoletoImpressao.cpp), the outside engine
// (EdocImpressaoBoletoCobreBemX.cpp) and the e-mail notice
// (EdocImpressaoBoletoNotificacao.cpp).
//
// Lifecycle: created with the application as owner, used for one run (and,
// from the manager's documents button, also for the duplicata report), then
// released by its caller. The fields of the slip being built are overwritten
// receivable by receivable; the configuration fields are read once, at
// creation.
//
// Failures: database failures reach the caller as they come; refusals of a
// run show their text and abort silently (core::EAbort, whose message is the
// text), or raise the text when ImpressaoBoletoPelaTelaTituloReceber is set.
#pragma once
#include <array>
#include <vector>
#include <memory>
#include <string>

#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/CobreBemX.h"
#include "boletos/ValidacaoHomologacaoBoleto.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/core/Variant.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "runtime/BaseForms.h"

namespace nf::boletos {

enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// Raised and caught by the manager when the duplicata print routine named in
// the site configuration cannot be found.
class ErroCarregandoDll : public core::Exception {
public:
  using core::Exception::Exception;
  std::string ClassName() const override { return "ErroCarregandoDll"; }
};

// The module-wide latch of the notice's missing-address warnings: set by the
// first warning, cleared by every boleto form's creation.
extern bool AvisoNotificacaoBoletoExibido;

// How a run reaches the selection: its origin letter ("A" by invoices, "M"
// by receivables) and operation letter ("N" send, "I" print).
struct TOrigemOperacaoBoleto {
  std::string Origem, Operacao;
  friend bool operator==(const TOrigemOperacaoBoleto&, const TOrigemOperacaoBoleto&) = default;
};
// The letters of an operation, by what the manager shows (the view of
// boletos/GerenciadorEDocBoleto.h).
TOrigemOperacaoBoleto OrigemOperacaoBoleto(TOperacaoBoleto operacao);

// The generation run fills the slip as stated for it; the laser print (the
// form's button) leaves out some bank rules, keeps no texts for the
// homologation check, lays out its fixed lines its own way and stores no
// instruction lines.
enum class TPreenchimentoBoleto { Geracao, Laser };

// What a fill does on each road: the laser print's fill differs from the
// generation run's at these points (one row per road).
struct TRegrasPreenchimentoBoleto {
  TPreenchimentoBoleto modo;
  bool nomeBeneficiario604;    // bank 604 names the account's NOME_BENEFICIARIO
  bool codigoCedentePorBanco;  // the 707, 224 and 33 beneficiary codes, Cedente7posicoes for 104
  bool guardaTextosHomologacao;  // V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto
  bool protestoMetodoB;        // METODO_B: the protest line and the blank line after it
  bool semMultaBanco1;         // METODO_E: no fine line for bank 1
  bool protestoAntesDaOrdem;   // METODO_E: the protest line before the payment-order line
  bool multaPelaOpcao;         // METODO_E: the fine line only when the value option is not 2
  bool linhasValorAtualizado;  // value option 2: the two lines of the updated value
  bool linhasGuardadas;        // the eight stored instruction lines
};
const std::vector<TRegrasPreenchimentoBoleto>& RegrasPreenchimentoBoleto();
const TRegrasPreenchimentoBoleto& RegrasPreenchimento(TPreenchimentoBoleto modo);

// The observation text's variables and the routine that replaces each, in
// the order the replacements run.
struct TVariavelObservacao {
  const char* variavel;  // as written in the text
  const char* rotina;    // the replacement routine
};
const std::vector<TVariavelObservacao>& VariaveisObservacaoBoleto();

// The digits of the text, at least 14 of them (zeros on the left);
// "000000000000000" when the text has no digit.
std::string FormatarDocumentoAvalista(const std::string& texto);

class TF_eDocImpressaoBoleto : public TFilter {
public:
  explicit TF_eDocImpressaoBoleto(ui::TComponent* owner);
  ~TF_eDocImpressaoBoleto() override;
  std::string className() const override { return "TF_eDocImpressaoBoleto"; }

  // --- components ---------------------------------------------------------------------
  ui::TSpeedButton* b_Sair;            // "&Sair"
  ui::TSpeedButton* B_ImpressaoLaser;  // "&Impressão"
  // The selection every run opens (its text is replaced at each run) and
  // the holder of the second text, never opened.
  db::TQuery Q_Impressao_Boleto_Laser, Q_Impressao_Boleto_Avulsa_Laser;
  // Sales parameters (CODIGO_EMPRESA), financial parameters (CODIGO_EMPRESA),
  // the beneficiary company (EMPRESA), the account's agencies
  // (SEQ_CONTA_CORRENTE_DEFAULT, SEQ_CONTA_CORRESPONDENTE) and the slip
  // observation (BANCO, SEQUENCIAL_CONTA_CORRENTE).
  db::TQuery Q_Parametros, Q_ParametrosFinanceiro, Q_DadosCedente, Q_AgenciaBoleto, Q_Observacao_Banco;
  // The e-mail notice's data: their statements belong to the notice.
  db::TQuery qryDadosEmail, qryEntidade;
  // The duplicata report over the invoices under key 8.
  db::TQuery Q_Duplicata;
  db::TDataSource DS_Duplicata;
  std::unique_ptr<report::TDataSetReportData> ppBDEPpDuplicata;
  report::TReport* ppRpDuplicata;
  // The boleto component: a new one, with its design-time values, for every
  // receivable that is filled (PreencherBoleto).
  std::unique_ptr<TbkTitulo> bkBoleto;

  // --- fields ---------------------------------------------------------------------------
  std::string Calculo_Mora, Calculo_Multa, Metodo_Faturamento;
  std::string NumeroBoletoTitulo;
  double Seq_Titulo = 0;
  double Codigo_Banco = 0;
  core::Variant Banco_Correspondente, conta_correspondente;
  double banco_NN = 0, sequencial_conta = 0;
  int ObservacaoValorAbatimento = 0;
  int ObservacaoDiasProtesto = 0;
  // The outside engine of the last engine print and its image folder.
  std::unique_ptr<ICobreBemX> CobreBemX;
  core::Variant CaminhoExe;
  std::string sql_boleto_laser, sql_boleto_avulso;
  double Empresa = 0;
  int Imprimir = 0;
  int Faturamento = 0;
  double ID_SERASA_PEFIN_ITEM = 0;
  bool VDivergenciaHomologacao = false;
  bool ImpressaoBoletoPelaTelaTituloReceber = false;
  // The eight instruction lines stored with the slip just filled (generation
  // only; empty otherwise).
  std::array<std::string, 8> LinhasInstrucao;

  // 1: a run generates, lists and prints only receivables without a stored
  // slip; 0: it lists every receivable.
  int EnviaBoletoApenasSeNaoExistir() const { return FEnviaBoletoApenasSeNaoExistir; }
  void SetEnviaBoletoApenasSeNaoExistir(int valor) { FEnviaBoletoApenasSeNaoExistir = valor; }

  // --- event handlers -------------------------------------------------------------------
  void FormCreate(ui::TObject* Sender);
  void FormShow(ui::TObject* Sender);
  void b_SairClick(ui::TObject* Sender);
  // The laser print: the slips of the invoices under key 9, each with a
  // newly drawn nosso número, printed (Imprimir not 0) or previewed through
  // the boleto component; nothing is stored, mailed or merged. An account of
  // the outside engine prints its one slip there and ends the print with a
  // silent abort. Refusals show their text and abort silently (raise it
  // under ImpressaoBoletoPelaTelaTituloReceber).
  void B_ImpressaoLaserClick(ui::TObject* Sender);

  // --- operations -----------------------------------------------------------------------
  // One generation run: the operation's letters (OrigemOperacaoBoleto),
  // value option 0, today as the base date, no justification, no forced
  // regeneration.
  bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
  // The run itself (EdocImpressaoBoletoGeracao.cpp): selects the
  // receivables of key 9 (origin "A") or key 10 (other origins), reuses or
  // generates one slip per receivable, stores it, queues its notice and
  // prints the listed slips merged. True unless a notice or the final print
  // failed (or nothing was reused or generated).
  bool GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor, core::TDateTime DataBase,
                   const std::string& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);

  // The receivable has at least one stored slip.
  bool ExisteBoletoGerado(double SequencialTitulo);
  // Draws the nosso número of the selection's current receivable (committed
  // at once; rolled back and raised again on failure) and returns it.
  std::string GerarNossoNumero();
  // Stores a rendered slip: on the credit-bureau item ID_SERASA_PEFIN_ITEM
  // when it is not 0, else as a new slip row of the receivable, whose
  // digitable line is then updated. Nothing of its own is committed.
  // Raises when the file cannot be read.
  bool GravarBoletoGerado(const std::string& Arquivo, const std::string& Origem, const core::TStringList& MensagemSlip,
                          double SequencialTitulo, double Valor, const std::string& Justificativa,
                          const std::string& LinhaDigitavel, const std::array<std::string, 8>& Linhas,
                          const std::string& LocalPagamento);

  // The run's first steps for the current receivable: records Seq_Titulo,
  // Codigo_Banco, Banco_Correspondente and conta_correspondente and opens
  // Q_AgenciaBoleto for its account and correspondent account.
  void RegistrarTituloCorrente();
  // Opens Q_ParametrosFinanceiro and Q_Parametros for the company and
  // Q_DadosCedente for the branch (EMPRESA_LOCAL) of the current receivable.
  void AbrirParametros();
  // Fills bkBoleto from the current receivable of the selection, the form's
  // NumeroBoletoTitulo and the open parameter queries; the generation also
  // sets LinhasInstrucao.
  void PreencherBoleto(TPreenchimentoBoleto modo, int OpcaoValor);
  // The observation text with its variables replaced for the current
  // receivable (sets ObservacaoValorAbatimento and ObservacaoDiasProtesto).
  std::string SubstituirVariaveisObservacao(const std::string& texto, int gerarObsPadraoVariaveis, int OpcaoValor);

  // --- stored slips and printing (never raise) ---------------------------------------------
  // The receivable's newest stored slip written to the private temporary
  // folder (replacing a file of that name) under its stored name, or
  // NomeArquivoBoletoTemporario when that is blank; its path, "" when there
  // is none or anything fails. Only the stored name's last part, cleaned by
  // AjustaNomeArquivo, becomes the file's name.
  std::string carregarBoleto(double SequencialTitulo);
  // Opens (Visualizar) or prints the stored slip; false without one.
  bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
  // Merges the files in list order into "Merge.pdf" and opens it (the
  // user's emission mode 'V', or Imprimir 0) or prints it. Nothing merged:
  // "Nenhum Boleto a Ser Impresso!" (under ImpressaoBoletoPelaTelaTituloReceber
  // no box, and false). False when anything fails.
  bool ImprimeBoletosGerados(const std::vector<std::string>& Boletos);
  // "Tit" + the receivable + the digits of the moment + ".pdf".
  static std::string NomeArquivoBoletoTemporario(double SequencialTitulo);

  // --- the e-mail notice ------------------------------------------------------------------
  // Queues the notice of the receivable's slip (the file at Caminho, else
  // the stored slip) when Enviar and the company mails slips. True when no
  // notice is due or it was queued; false when it could not be queued:
  // without sender or finance address the manager's log tells it, once per
  // form. Without notice parameters the manager's log (or a warning box)
  // tells it, and the answer is true.
  bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho, bool Enviar);
  bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);
  // The entity's finance addresses (type 'FI') in query order, joined by
  // ";"; "" when there is none.
  std::string EmailsFinanceirosEntidade(const core::Variant& idEntidade);

  // The bank's HTML layout for the outside engine; "" when it has none.
  std::string CarregarLayoutHtmlBanco(double codigoBanco);

  // Opens Q_Duplicata and shows the duplicata report in the preview window.
  void VisualizarDuplicata();

  // --- the texts kept for the homologation check --------------------------------------------
  const std::string& V_ObservacaoBoleto() const { return vObservacaoBoleto_; }
  const std::string& V_PostoAgencia() const { return vPostoAgencia_; }
  const std::string& V_DadosAgenciaBoleto() const { return vDadosAgenciaBoleto_; }
  // The form as the check reads it (its queries share their names with the
  // check's operations, so a member object answers for it); lives as long
  // as the form.
  IFormularioBoletoHomologacao& Homologacao() { return *homologacao_; }

  // --- the variable replacements (table order) -------------------------------------------------
  std::string SubstituirNumeroNota(const std::string& texto, double titulo);
  std::string SubstituirNumeroPedido(const std::string& texto, double titulo);
  std::string SubstituirCodigoClienteAgente(const std::string& texto, double titulo);
  std::string SubstituirValorAbatimento(const std::string& texto, double abatimento, int gerarObsPadraoVariaveis,
                                        int OpcaoValor);
  std::string SubstituirValorMulta(const std::string& texto, double valorMulta);
  std::string SubstituirDiasProtesto(const std::string& texto, int diasProtesto, int gerarObsPadraoVariaveis);
  std::string SubstituirMulta(const std::string& texto, double valorMulta, double multa);
  std::string SubstituirMoraDiaria(const std::string& texto, double moraDiaria, double percentualMoraDiaria);
  std::string SubstituirDesconto(const std::string& texto, double valorDesconto, double desconto);
  std::string SubstituirDataDesconto(const std::string& texto, const core::Variant& dataDesconto);
  std::string SubstituirDataProtesto(const std::string& texto, const core::Variant& dataProtesto);

private:
  class VisaoHomologacao;

  // A refusal: the text as an error box and a silent abort carrying the
  // text, or raised as an exception under
  // ImpressaoBoletoPelaTelaTituloReceber (`textoExcecao` when the two
  // differ).
  [[noreturn]] void Recusa(const std::string& texto, const std::string& textoExcecao = "");

  // The outside engine (UTILIZA_COBREBEMX 1): the selection's current
  // receivable as one document, printed without preview.
  void ImprimirBoletoCobreBemX();
  void ConfigurarContaCobreBemX();
  void PreencherDocumentoCobreBemX();
  std::unique_ptr<IFormularioBoletoHomologacao> homologacao_;

  void CriaComponentes();
  void CriaConsultasNotificacao();  // the notice's statements
  void CriaDuplicata();
  // Steps 3 to 6 of the instructions: the species and the fixed lines.
  void PreencheInstrucoes(TPreenchimentoBoleto modo, int OpcaoValor);
  void MontaLinhasInstrucao(const std::string& observacao);

  int FEnviaBoletoApenasSeNaoExistir = 0;
  std::string vPostoAgencia_, vDadosAgenciaBoleto_, vObservacaoBoleto_;
};

}  // namespace nf::boletos
