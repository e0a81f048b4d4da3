/*
 * Compares the last boleto number used with the end of the account's range and, when the range is
 * ending or has ended, shows a modal warning window. VerificarFaixaNossoNumero drives it: LeFaixa
 * reads numbering and range in one query, the comparison picks the text, and MostraMensagem builds
 * the window, fills its label and waits for the user. Nothing is written to the database.
 */
#include "boletos/MensagemNossoNumero.h"

#include <exception>

#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::boletos {

// The controls are created in code with fixed positions. The text of lblMensagem is left for
// MostraMensagem to fill in before the window is shown.
TF_MensagemNossoNumero::TF_MensagemNossoNumero(ui::TComponent* owner) : TF_Single_Form5(owner) {
  Name = "F_MensagemNossoNumero";
  SetCaption("Limite da Faixa de Nosso Número atingido ...");
  Position = ui::TPosition::poScreenCenter;
  Width = 560;
  Height = 260;

  lblMensagem = ui::Place<ui::TLabel>(*this, this, "lblMensagem");
  lblMensagem->Alignment = ui::TAlignment::taCenter;
  lblMensagem->AutoSize = false;
  lblMensagem->WordWrap = true;
  lblMensagem->Left = 8;
  lblMensagem->Top = 48;
  lblMensagem->Width = 536;
  lblMensagem->Height = 100;
  lblMensagem->ParentFont = false;
  lblMensagem->Font.Color = ui::clRed;
  lblMensagem->Font.Style = ui::fsBold;

  lblObservacao = ui::Place<ui::TLabel>(*this, this, "lblObservacao");
  lblObservacao->Alignment = ui::TAlignment::taCenter;
  lblObservacao->AutoSize = false;
  lblObservacao->Left = 8;
  lblObservacao->Top = 156;
  lblObservacao->Width = 536;
  lblObservacao->Height = 42;
  lblObservacao->SetCaption(
      "Observação: Caso não deseje visualizar esta mensagem até que se atualize \r\n"
      "a Faixa de números válidos, acesse o cadastro de Contas Correntes \r\n"
      "e desmarque a opção de \"Exibir aviso de término da faixa\".");

  btnOk = ui::Place<ui::TButton>(*this, this, "btnOk");
  btnOk->SetCaption("&Ok");
  btnOk->Left = 240;
  btnOk->Top = 206;
  btnOk->Width = 80;
  btnOk->Height = 25;
  btnOk->OnClick = [this](ui::TObject* s) { btnOkClick(s); };
}

void TF_MensagemNossoNumero::btnOkClick(ui::TObject*) { Close(); }

namespace {

struct FaixaConta {
  std::string tipoNumeracao;  // "B" per bank, "C" per account
  double ultimoNumero = 0;
  std::string nomeBanco;
  std::string nomeConta;
  // The end is kept twice: as a number for the comparisons and as the text read from the column
  // for the message.
  double fim = 0;
  std::string fimTexto;
  double restaParaAviso = 0;
  bool querAviso = false;
};

// False when the bank and account give no row or the account has no range end.
bool LeFaixa(const core::Variant& banco, const core::Variant& conta, FaixaConta& f) {
  db::TQuery q;
  consulta::Prepara(q, "Q_FaixaNossoNumero");
  q.SQL.Add("SELECT /*PRG# 4405*/");
  q.SQL.Add("       NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,");
  // The number comes from the bank's counter for type 'B' and from the account's for any other
  // type. A null type counts as 'B' and a null counter as 0, so numbering that has not begun has 1
  // as its next number.
  q.SQL.Add("       NVL(DECODE(NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), 'B', B.NUMERO_BOLETO, C.NUMERO_BOLETO), 0) NUMERO_BOLETO,");
  q.SQL.Add("       B.NOME NOME_BANCO,");
  q.SQL.Add("       C.NUMERO_CONTA || '-' || C.DIGITO_CONTA || '(' || C.NOME || ')' NOME_CONTA,");
  q.SQL.Add("       C.NOSSO_NUMERO_INI,");
  q.SQL.Add("       C.NOSSO_NUMERO_FIM,");
  q.SQL.Add("       C.FLAG_MENSAGEM,");
  q.SQL.Add("       C.QUANTIDADE_RESTA_MSG");
  q.SQL.Add("  FROM KORVA_FIN.BANCO B, KORVA_FIN.AGENCIA A, KORVA_FIN.CONTA_CORRENTE C");
  q.SQL.Add(" WHERE B.CODIGO_BANCO = :CODIGO_BANCO");
  q.SQL.Add("   AND A.CODIGO_BANCO = B.CODIGO_BANCO");
  q.SQL.Add("   AND C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA");
  q.SQL.Add("   AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
  q.ParamByName("CODIGO_BANCO").SetValue(banco);
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(conta);
  q.Open();
  // An account without a range end has nothing to run out of, so it is treated like an unknown
  // account and no warning is given.
  if (q.IsEmpty() || q.FieldByName("NOSSO_NUMERO_FIM").IsNull()) return false;
  f.tipoNumeracao = q.FieldByName("TIPO_NUMERACAO_BOLETO").AsString();
  f.ultimoNumero = q.FieldByName("NUMERO_BOLETO").AsFloat();
  f.nomeBanco = q.FieldByName("NOME_BANCO").AsString();
  f.nomeConta = q.FieldByName("NOME_CONTA").AsString();
  f.fim = q.FieldByName("NOSSO_NUMERO_FIM").AsFloat();
  f.fimTexto = q.FieldByName("NOSSO_NUMERO_FIM").AsString();
  f.restaParaAviso = q.FieldByName("QUANTIDADE_RESTA_MSG").AsFloat();
  f.querAviso = q.FieldByName("FLAG_MENSAGEM").AsInteger() == 1;
  return true;
}

void MostraMensagem(const std::string& mensagem, const core::Variant& conta) {
  // The window is released later rather than deleted on the spot, so events still pending for it
  // after ShowModal do not meet a destroyed object.
  ui::Owned<TF_MensagemNossoNumero> f(ui::Create<TF_MensagemNossoNumero>(ui::Application()), ui::ReleaseLater);
  f->lblMensagem->SetCaption(mensagem);
  f->SeqNumeroConta = conta;
  f->ShowModal();
}

}  // namespace

bool VerificarFaixaNossoNumero(const core::Variant& banco, const core::Variant& conta) {
  bool esgotada = false;
  try {
    FaixaConta f;
    if (!LeFaixa(banco, conta, f)) return false;
    const double proximo = f.ultimoNumero + 1;
    const bool porBanco = f.tipoNumeracao == "B";
    std::string mensagem;
    // With a range ending at 1000: last number 999 makes the next one 1000, so the text says it
    // has ended, yet the answer is false because 1000 can still be used. Last number 1000 makes
    // the next one 1001, and the answer is true. With a margin of 50, the "ending" text begins at
    // last number 950, since 950 + 50 reaches 1000, and only if the account asks for it.
    if (f.fim <= proximo) {
      // Set before the window is shown, so an exception while showing it does not lose the answer.
      esgotada = f.fim < proximo;
      mensagem = "A faixa de nosso-número " +
                 (porBanco ? std::string("acabou!") : "da conta corrente " + f.nomeConta + " acabou!");
    } else if (f.fim <= f.ultimoNumero + f.restaParaAviso && f.querAviso) {
      mensagem = "A faixa de nosso-número atual " +
                 (porBanco ? std::string("está acabando!!")
                           : "da conta corrente " + f.nomeConta + " está acabando!!");
    }
    if (mensagem.empty()) return false;
    mensagem += "\rNosso-Número: \r Atual  -> " + core::FloatToStr(proximo) + "\r Limite -> " + f.fimTexto +
                "\r\rEntre em contato com o Banco " + f.nomeBanco + ", para obter uma nova faixa.";
    MostraMensagem(mensagem, conta);
  } catch (const std::exception&) {
    // Only a warning: the boletos are drawn all the same.
  }
  return esgotada;
}

}  // namespace nf::boletos
