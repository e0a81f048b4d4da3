// The boleto form's e-mail notice: whether one is due for a receivable,
// whom it goes to, its texts and template variables and the slip attached,
// queued headless through the notification form for another process to
// send.
#include <filesystem>

#include "boletos/EdocImpressaoBoleto.h"
#include "boletos/GerenciadorEDocBoleto.h"
#include "forms/Notify.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::boletos {

namespace {

using consulta::Prepara;

// The notice's template variables, in the order they are added, each with
// the qryDadosEmail column it takes (nullptr: empty).
struct TTagNotificacaoBoleto {
  // Tag and column are joined at run time by name, so renaming a column alias in qryDadosEmail
  // also means changing it here.
  const char* tag;
  const char* coluna;
};
// A nullptr row still adds its tag, with an empty text. Each column named here has to be among
// those qryDadosEmail selects, because GerarNotificacaoEnvioBoleto looks them all up by name for
// every notice.
const TTagNotificacaoBoleto kTagsNotificacaoBoleto[] = {
    {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},
    {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
    {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"},
    {"<EMPRESA_CEP>", "EMPRESA_CEP"},
    {"<EMPRESA_UF>", "EMPRESA_UF"},
    {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
    {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},
    {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"},
    {"<CLIENTE_LISTA_ATRASADOS>", nullptr},
    {"<CLIENTE_TOTAL_ATRASADOS>", nullptr},
    {"<CLIENTE_LISTA_VENCER>", nullptr},
    {"<CLIENTE_TOTAL_VENCER>", nullptr},
    {"<CLIENTE_LISTA_ABERTOS>", nullptr},
    {"<CLIENTE_TOTAL_ABERTOS>", nullptr},
    {"<CLIENTE_LIMITE_CREDITO>", nullptr},
    {"<CLIENTE_SALDO_LIMITE_CREDITO>", nullptr},
    {"<TITULO_DATA_VENCIMENTO>", "DATA_VENCIMENTO"},
    {"<TITULO_NUMERO_NOTA>", "NOTA_SAIDA"},
};

// The file name is what follows the last "/": "a/b/x.pdf" gives "x.pdf". A text without "/" comes
// back unchanged, and one that ends in "/" gives an empty name.
std::string SemPasta(const std::string& caminho) {
  size_t p = caminho.find_last_of('/');
  return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

}  // namespace

// Sets only the SQL; parameters are bound and the queries opened by GerarNotificacaoEnvioBoleto
// and EmailsFinanceirosEntidade, so this has to run before either. The (+) joins keep the row when
// the company has no automatic text, the text no notification process, or the receivable no
// invoice; those columns are then null. Client and company are inner joins, so without them there
// is no row at all.
void TF_eDocImpressaoBoleto::CriaConsultasNotificacao() {
  // Only a company that mails its slips has a row; the invoice is the
  // receivable's first.
  qryDadosEmail.SQL.SetText(
      "SELECT /*PRG# 9070*/ P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, A.ASSUNTO, A.MENSAGEM,\n"
      "       PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO,\n"
      "       C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ,\n"
      "       T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER, T.DATA_VENCIMENTO,\n"
      "       E.CGC EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, E.ENDERECO EMPRESA_ENDERECO,\n"
      "       E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,\n"
      "       NS.NOTA_SAIDA\n"
      "  FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.PARAMETROS P, KORVA.AUTO_TEXTO A,\n"
      "       KORVA.PROCESSO_NOTIFICACAO PN, KORVA_FIN.CLIENTE C, KORVA_FIS.EMPRESA E,\n"
      "       KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA NS\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      "   AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
      "   AND P.ENVIAR_EMAIL_BOLETO = 1\n"
      "   AND A.ID_AUTO_TEXTO(+) = P.ID_AUTO_TEXTO\n"
      "   AND PN.ID_PROCESSO_NOTIFICACAO(+) = A.ID_PROCESSO_NOTIFICACAO\n"
      "   AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
      "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
      "   AND R.SEQUENCIAL_TITULO_RECEBER(+) = T.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND NS.SEQUENCIAL_NOTA_SAIDA(+) = R.SEQUENCIAL_NOTA_SAIDA\n"
      " ORDER BY NS.NOTA_SAIDA");
  // Only addresses of type 'FI' count as recipients. Ordering by the address key keeps the
  // recipient list in the same order from one notice to the next.
  qryEntidade.SQL.SetText(
      "SELECT /*PRG# 9070*/ EE.EMAIL\n"
      "  FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.ENTIDADE_EMAIL EE\n"
      " WHERE E.ID_ENTIDADE = :id_entidade\n"
      "   AND EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND EE.TIPO_MAIL = 'FI'\n"
      " ORDER BY EE.ID_ENTIDADE_EMAIL");
}

// Joins the entity's addresses with ";" and no trailing separator: three rows give a text with two
// semicolons. An entity without such addresses gives "", which the caller takes as a notice that
// cannot be addressed. The query is closed first so that the new parameter takes effect when it is
// opened again.
std::string TF_eDocImpressaoBoleto::EmailsFinanceirosEntidade(const core::Variant& idEntidade) {
  qryEntidade.Close();
  qryEntidade.ParamByName("id_entidade").SetValue(idEntidade);
  qryEntidade.Open();
  std::string emails;
  for (qryEntidade.First(); !qryEntidade.Eof(); qryEntidade.Next())
    emails += (emails.empty() ? "" : ";") + qryEntidade.FieldByName("EMAIL").AsString();
  return emails;
}

// The empty path makes the other overload fetch the slip itself through carregarBoleto.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar) {
  return GerarNotificacaoEnvioBoleto(SequencialTitulo, "", Enviar);
}

// True means that nothing stands in the way: no notice was asked for, none is due, the setup gave
// no row, or notificar accepted it. False means that sender or recipient is missing, or that
// notificar refused the notice.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho,
                                                         bool Enviar) {
  if (!Enviar) return true;
  {
    // This probe tells a company that does not mail its slips, which ends quietly with true, from
    // one whose data is incomplete. qryDadosEmail filters on the same parameter, so without the
    // probe both would give an empty result and the first would get the warning below too.
    db::TQuery q;
    Prepara(q, "Q_EnviaEmailBoleto").SQL.SetText(
        "SELECT /*PRG# 9070*/ 1\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.PARAMETROS P\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
        "   AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "   AND P.ENVIAR_EMAIL_BOLETO = 1");
    q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
    q.Open();
    if (q.IsEmpty()) return true;
  }

  qryDadosEmail.Close();
  qryDadosEmail.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
  qryDadosEmail.Open();
  const std::string destinatarios = EmailsFinanceirosEntidade(qryDadosEmail.FieldByName("ID_ENTIDADE").Value());
  IGerenciadorEDocBoleto& gerenciador = GerenciadorEDocBoleto();
  if (qryDadosEmail.IsEmpty()) {
    const std::string texto = "Esta empresa não está com parâmetros de Notificação configurados.";
    // The text goes to one place only: the manager's log when there is a manager, an exception
    // when the form was opened from the receivables screen, and otherwise a dialog. With the
    // exception the caller gets no return value.
    if (gerenciador.Existe())
      gerenciador.exibirLog(texto, ui::clRed);
    else if (ImpressaoBoletoPelaTelaTituloReceber)
      throw core::Exception("ATENÇÃO! " + texto);
    else
      ui::MessageDlg("ATENÇÃO! " + texto, ui::TMsgDlgType::mtWarning, ui::mbOK);
    return true;
  }

  db::TDataSet& d = qryDadosEmail;
  auto notify = ui::CreateOwned<TF_Notify>(this);
  auto notificacao = std::make_shared<TNotificacoes>();
  auto anexo = std::make_shared<TAnexo>();
  TListaNotificacoes lista;
  // Key and table name together say which record the notice belongs to, so the two have to change
  // together.
  notificacao->chave = SequencialTitulo;
  notificacao->tabela = "KORVA_FIN.TITULO_RECEBER";
  notificacao->remetente = d.FieldByName("REMETENTE_DEFAULT").AsString();
  notificacao->destinatario = destinatarios;
  notificacao->assunto = d.FieldByName("ASSUNTO").AsString();
  notificacao->mensagem = d.FieldByName("MENSAGEM").AsString();
  notificacao->nome = d.FieldByName("RAZAO_SOCIAL").AsString();
  notificacao->codigoEmpresa = d.FieldByName("CODIGO_EMPRESA").Value();
  notificacao->idProcesso = d.FieldByName("ID_PROCESSO_NOTIFICACAO").Value();
  notificacao->Entidade->idEntidade = d.FieldByName("ID_ENTIDADE").Value();
  // The column is tested first because a nullptr can be neither looked up nor turned into a
  // std::string.
  for (const TTagNotificacaoBoleto& t : kTagsNotificacaoBoleto)
    notificacao->Entidade->adicionarTag(t.tag, t.coluna ? d.FieldByName(t.coluna).AsString() : std::string());

  // A path given by the caller wins, and carregarBoleto is called only without one. If it gives
  // none either, the notice goes on without an attachment and without the attachment tag.
  const std::string arquivo = Caminho.empty() ? carregarBoleto(SequencialTitulo) : Caminho;
  if (!arquivo.empty()) {
    anexo->nomeArquivo = SemPasta(arquivo);
    // The full path is kept for reading the file, while the bare name serves as the key in the
    // attachment list and as the text of the tag.
    anexo->caminhoArquivo = arquivo;
    anexo->tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(arquivo);
    notificacao->ListaAnexos.AddObject(anexo->nomeArquivo, anexo);
    notificacao->Entidade->adicionarTag(kTagListaAnexo, anexo->nomeArquivo);
  }

  // Trimming serves the test only: a sender made of blanks counts as missing, but the notice keeps
  // the text as it was read.
  const std::string remetente = core::Trim(d.FieldByName("REMETENTE_DEFAULT").AsString());
  if (!core::Trim(destinatarios).empty() && !remetente.empty()) {
    lista.push_back(notificacao);
    return notify->notificar(lista);
  }

  // Not addressable: the manager hears of it once per form; the notice is
  // not queued, so the answer is false every time.
  if (!AvisoNotificacaoBoletoExibido && gerenciador.Existe()) {
    // Looks up the invoice number and series only to name them in the log lines. Without a
    // matching invoice both stay empty and the lines are still written.
    db::TQuery nfe;
    Prepara(nfe, "Q_NFeTitulo").SQL.SetText(
        "SELECT /*PRG# 9070*/ NF.NUMERO_DOCUMENTO, NF.SERIE\n"
        "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA NS, KORVA_NFE.NOTA_FISCAL NF\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
        "   AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
        "   AND NS.SITUACAO = 'I'\n"
        "   AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
        "   AND NF.SITUACAO = 'A'");
    nfe.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
    nfe.Open();
    const std::string numero = nfe.IsEmpty() ? "" : nfe.FieldByName("NUMERO_DOCUMENTO").AsString();
    const std::string serie = nfe.IsEmpty() ? "" : nfe.FieldByName("SERIE").AsString();
    // The two tests are independent, so a notice that lacks both sender and recipient writes two
    // lines.
    if (remetente.empty())
      gerenciador.exibirLog("É necessário informar o email do remetente(Processo Notificação 1) para a NFe " + numero +
                                " série " + serie,
                            ui::clRed);
    if (core::Trim(destinatarios).empty())
      gerenciador.exibirLog(
          "É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe " + numero +
              " série " + serie,
          ui::clRed);
    // Set after both tests, so that one call can report both gaps, and only inside this branch, so
    // that a call made without a manager does not use up the single warning.
    AvisoNotificacaoBoletoExibido = true;
  }
  return false;
}

}  // namespace nf::boletos
