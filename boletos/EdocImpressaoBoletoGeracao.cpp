// The boleto form's generation run: the selection of the receivables named
// in the key list, then per receivable a stored slip reused (and its notice
// sent) or a new one generated (nosso número, range check, content,
// homologation check, PDF, slip row, notice), and finally the listed slips
// merged and printed.
//
// Per receivable, what the run does with it:
//   listed    its file goes into the final print (every receivable, or with
//             EnviaBoletoApenasSeNaoExistir 1 only those without a stored
//             slip; none of origin "A" in a send whose species skips slips
//             at billing)
//   send      its notice is queued (Enviar, except that species)
//   reuse     operation "N" with a stored slip: its notice only; "I" with a
//             stored slip: the stored file
//   generate  no stored slip, or regerar (never with a Supplier Pay code)
#include "boletos/EdocImpressaoBoleto.h"
#include "boletos/GerenciadorEDocBoleto.h"
#include "boletos/MensagemNossoNumero.h"
#include "boletos/RelDivergenciaHomologacao.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"

namespace nf::boletos {

namespace {

const char* const kChaveInvalida =
    "Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!";

bool Preenchido(const db::TField& campo) { return !campo.IsNull() && !core::Trim(campo.AsString()).empty(); }

}  // namespace

bool TF_eDocImpressaoBoleto::GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor,
                                         core::TDateTime DataBase, const std::string& Justificativa, bool regerar,
                                         bool Enviar, bool SomenteLinhaDigitavel) {
  std::vector<std::string> boletos;
  core::TStringList mensagem;
  bool resultado = false;
  db::TQuery& q = Q_Impressao_Boleto_Laser;
  q.Close();
  VDivergenciaHomologacao = false;

  IGerenciadorEDocBoleto& gerenciador = GerenciadorEDocBoleto();
  const bool abaDocumentos =
      gerenciador.Visivel() && (gerenciador.AbaNFeVisivel() || gerenciador.AbaNFSeVisivel());
  q.SQL.SetText(abaDocumentos ? sql_boleto_avulso : sql_boleto_laser);
  HabilitaBlocosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  const bool porNotas = Origem == "A";
  HabilitaBlocosSQL(q, {porNotas ? "CRITERIO-01" : "CRITERIO-00"}, true);
  q.SQL.Add(porNotas ? " ORDER BY t.nota_saida, t.sequencial_titulo_receber " : " ORDER BY t.sequencial_titulo_receber ");
  q.ParamByName("DATA_BASE").SetAsDate(DataBase);
  q.ParamByName("OPCAO_VALOR").SetAsInteger(OpcaoValor);
  q.Open();

  if (q.IsEmpty()) Recusa("Não há boletos a serem impressos!");
  // Every receivable, not only the first: a later one without bank or
  // account would otherwise reach the fill with nothing to draw on, after
  // the earlier ones were stored.
  for (q.First(); !q.Eof(); q.Next()) {
    if (Preenchido(q.FieldByName("SUPPLIER_CODIGO_AUTORIZACAO"))) continue;
    if (q.FieldByName("CODIGO_BANCO").IsNull())
      Recusa("O título referente a nota " + q.FieldByName("NOTA_SAIDA").AsString() +
             " não esta relacionado a nenhum banco!");
    if (q.FieldByName("CONTA_CORRENTE_DEFAULT").IsNull())
      Recusa("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
  }
  q.First();

  if (!VerificaDLLDisponivel("PDFSplitMerge.DLL") || !VerificaDLLDisponivel("pdfkit.dll")) {
    bool instalado = false;
    try {
      instalado = InstalaDLLsPDF(false);
    } catch (const std::exception&) {
    }
    if (!instalado) {
      const std::string aviso =
          "É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, contacte o Setor de T.I. ";
      if (ImpressaoBoletoPelaTelaTituloReceber) throw core::Exception(aviso);
      ui::MessageDlg(aviso, ui::TMsgDlgType::mtError, ui::mbOK);
    }
  }
  AbrirParametros();

  // The final print follows any listed receivable, not only the last one;
  // a notice that could not be queued cancels it for the run.
  bool algumListado = false, avisoFalhou = false;
  for (q.First(); !q.Eof(); q.Next()) {
    const double titulo = q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
    if (q.FieldByName("SITUACAO_APROVACAO").AsString() != "A" && !SomenteLinhaDigitavel)
      Recusa("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não "
             "autorizada!");

    bool listado = false, enviar = false;
    if (porNotas && Enviar && q.FieldByName("NAO_EMITE_BOLETO_FATURAMENTO").AsInteger() == 1) {
      // Neither mailed nor printed at billing.
    } else if (EnviaBoletoApenasSeNaoExistir() == 1) {
      listado = !ExisteBoletoGerado(titulo);
      enviar = Enviar;
    } else {
      listado = true;
      enviar = Enviar;
    }
    algumListado = algumListado || listado;

    vDadosAgenciaBoleto_.clear();
    vPostoAgencia_.clear();
    vObservacaoBoleto_.clear();
    if (Preenchido(q.FieldByName("SUPPLIER_CODIGO_AUTORIZACAO"))) regerar = false;

    std::string arquivo;
    bool gerar = regerar;
    if (!regerar) {
      arquivo = carregarBoleto(titulo);
      if (arquivo.empty()) {
        gerar = true;
      } else if (Operacao == "N") {
        // Sent already: only its notice, never a new slip.
        if (GerarNotificacaoEnvioBoleto(titulo, enviar)) {
          resultado = true;
        } else {
          resultado = false;
          avisoFalhou = true;
        }
      } else {
        resultado = true;
      }
    }

    if (gerar) {
      RegistrarTituloCorrente();
      NumeroBoletoTitulo = GerarNossoNumero();
      const bool correspondente = !Banco_Correspondente.IsNull();
      banco_NN = correspondente ? Banco_Correspondente.AsFloat() : Codigo_Banco;
      sequencial_conta =
          correspondente ? conta_correspondente.AsFloat() : q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat();
      VerificarFaixaNossoNumero(correspondente ? Banco_Correspondente : core::Variant(Codigo_Banco),
                                correspondente ? conta_correspondente
                                               : q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
      if (q.FieldByName("UTILIZA_COBREBEMX").AsInteger() == 1) {
        if (static_cast<int>(Codigo_Banco) == 104 && !NumeroBoletoTitulo.empty()) NumeroBoletoTitulo.erase(0, 1);
        ImprimirBoletoCobreBemX();
        core::Abort();
      }
      PreencherBoleto(TPreenchimentoBoleto::Geracao, OpcaoValor);

      // On every road: a homologated account whose configuration changed
      // since the bank approved it draws no slip. The mark is the slip's
      // being built, so one divergent account does not hold back the next.
      ValidarHomologacaoBoleto(Homologacao());
      VDivergenciaHomologacao = ExistemDivergenciasHomologacao();
      if (VDivergenciaHomologacao) {
        if (!ImpressaoBoletoPelaTelaTituloReceber) ui::MessageDlg(kChaveInvalida, ui::TMsgDlgType::mtError, ui::mbOK);
        {
          auto relatorio = ui::CreateOwned<TF_Rel_DivergenciaHomologacao>(ui::Application());
          relatorio->Pr_ImprimeDivergenciaHomologacao();
        }
        if (ImpressaoBoletoPelaTelaTituloReceber) throw core::Exception(kChaveInvalida);
      } else {
        mensagem.Clear();
        arquivo = bkBoleto->GerarPDF("X", Origem, mensagem);
        GravarBoletoGerado(arquivo, Origem, mensagem, titulo, q.FieldByName("VALOR").AsFloat(), Justificativa,
                           bkBoleto->CodigoBarra()->LinhaDigitavel(), LinhasInstrucao,
                           core::Copy(bkBoleto->LocalPagamento, 1, 70));
        resultado = true;
        if (!porNotas) {
          GerarNotificacaoEnvioBoleto(titulo, arquivo, enviar);
        } else if (!GerarNotificacaoEnvioBoleto(titulo, enviar)) {
          resultado = false;
          avisoFalhou = true;
        }
      }
    }

    if (listado && !arquivo.empty()) boletos.push_back(arquivo);
  }

  if (algumListado && !avisoFalhou && Faturamento == 0) resultado = ImprimeBoletosGerados(boletos);
  return resultado;
}

}  // namespace nf::boletos
