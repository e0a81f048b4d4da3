// The Almerind certificate and the manual Almerind certificate (see
// Almerind.h).
#include "certificates/layouts/Almerind.h"

#include "certificates/LayoutCarga.h"
#include "certificates/RotinasFormulario.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

constexpr int kColunaTexto = 9;
constexpr int kLarguraLinha = 126;  // observation, "X" and "*" lines

// --- the certificate ----------------------------------------------------------------

class CertificadoAlmerind {
public:
  explicit CertificadoAlmerind(host::TF_CertificadoInspecao& form)
      : f_(form), folha_(*form.RDprint2, kPaginaCurta) {}

  void Run() {
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    TrocaConsultaItens(itens, ConsultaCarga::PorNotaObservacao);
    remetente_ = ResolveRemetente(itens.FieldByName("REMETENTE").AsString(), itens.FieldByName("EMBARCADOR").AsString(),
                                  f_.edit_remetente->Text(), f_.edit_embarcador->Text());
    data_ = f_.edit_data_emissao->Date() > 0 ? f_.edit_data_emissao->Date() : RetornaDataServidor();
    notaAtual_ = itens.FieldByName("NOTAS").AsFloat();
    IniciaBloco();

    int itensNota = 0;
    while (!itens.Eof()) {
      if (itens.FieldByName("NOTAS").AsFloat() != notaAtual_) {
        // The finished invoice's own footer: its number and its last line's
        // values, not the next invoice's.
        Rodape(ultimaLinhaNota_, core::FloatToStr(notaAtual_));
        folha_.NovaPagina();
        itensNota = 0;
        notaAtual_ = itens.FieldByName("NOTAS").AsFloat();
        IniciaBloco();
      }
      if (folha_.Cheia()) FechaPagina();
      folha_.Item(itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("PESO").AsFloat(),
                  itens.FieldByName("QUANTIDADE").AsFloat(), itens.FieldByName("NATUREZA_VOLUME").AsString());
      ++itensNota;
      if (linhasBloco_ > 0 && (kPaginaCurta.linhasItens - linhasBloco_ == folha_.Usadas() ||
                               itens.FieldByName("QTDE_ITEM_NOTA").AsInteger() == itensNota))
        ImprimeBloco();
      ultimaLinhaNota_ = LinhaAtual();
      itens.Next();
      VerificaDiversos(f_);
    }

    if (Observacao().empty() && !folha_.Cheia() && !folha_.Vazia())
      folha_.Texto(kColunaTexto, Replica("*", kLarguraLinha), print::comp17);
    LinhaCarga linha = LinhaAtual();
    Rodape(linha, linha.at("NOTAS"));
  }

private:
  LinhaCarga LinhaAtual() {
    return CapturaLinha(*f_.Q_RelatorioFrig, {"NOTAS", "CONSIGNATARIO", "MEIO_TRANSPORTE", "DESTINO", "NUMERO_LACRE"});
  }

  // The memo, a blank and the current row's order observation, trimmed.
  std::string Observacao() {
    return core::Trim(f_.Memo1->Text() + " " + f_.Q_RelatorioFrig->FieldByName("OBSERVACAO_CERTIFICADO").AsString());
  }
  std::string MontaBloco() { return ReplicaTexto("*", kLarguraLinha) + "Obs:" + Observacao(); }

  // The block and its size from the invoice's first row.
  void IniciaBloco() {
    bloco_ = MontaBloco();
    const int comprimento = static_cast<int>(core::Length(bloco_));
    linhasBloco_ = Observacao().empty() ? 0 : (comprimento + kLarguraLinha - 1) / kLarguraLinha;
  }

  // The block, then "X" lines to the end of the item area; a block that
  // reaches the end of the area goes on on a new page, never into the
  // footer.
  void ImprimeBloco() {
    while (core::Length(bloco_) > 1 || !folha_.Cheia()) {
      if (folha_.Cheia()) FechaPagina();
      bloco_ = CompletaComX(bloco_, kLarguraLinha);
      folha_.Texto(kColunaTexto, RemoveChar(f_, core::Trim(core::Copy(bloco_, 1, kLarguraLinha))), print::comp17);
      bloco_ = core::Delete(bloco_, 1, kLarguraLinha);
    }
    bloco_ = MontaBloco();
  }

  // Footer, "CONTINUA..." on the line under the area, new page.
  void FechaPagina() {
    LinhaCarga linha = LinhaAtual();
    Rodape(linha, linha.at("NOTAS"));
    folha_.Impressora().ImpF(folha_.linha, kColunaContinua, "CONTINUA...", print::comp17);
    folha_.NovaPagina();
  }

  void Rodape(const LinhaCarga& linha, const std::string& notas) {
    TextosRodape t;
    t.notas = notas;
    t.serie = f_.edSerie->Text();
    t.peso = folha_.peso;
    t.quantidade = folha_.quantidade;
    t.temperatura = Temperatura(f_);
    t.remetente = remetente_.remetente;
    // Each invoice's own consignee unless one is typed.
    t.consignatario =
        f_.ImprimeDiversos ? "DIVERSOS" : Digitado(f_.edit_consignatario->Text(), linha.at("CONSIGNATARIO"));
    t.embarcador = remetente_.embarcador;
    t.meioTransporte = linha.at("MEIO_TRANSPORTE");
    t.destino = linha.at("DESTINO");
    t.diversos = f_.ImprimeDiversos;
    t.horaLacre = HoraLacre(f_);
    t.lacre = linha.at("NUMERO_LACRE");
    t.vias = FormataVias(f_.edVias->Value());
    t.data = data_;
    ImprimeRodapeCarga(*f_.RDprint2, kRodapeCurto, t);
  }

  host::TF_CertificadoInspecao& f_;
  FolhaCarga folha_;
  double notaAtual_ = 0;
  core::TDateTime data_ = 0;
  RemetenteEmbarcador remetente_;
  std::string bloco_;
  int linhasBloco_ = 0;
  LinhaCarga ultimaLinhaNota_;
};

// --- the manual certificate ------------------------------------------------------------

// The establishment of origin beside the shipper; the destination again
// beside the date on the footer that closes a page full of items.
constexpr RodapeCarga kRodapeAvulso = [] {
  RodapeCarga r = kRodapeCurto;
  r.origem = {.linha = 28, .coluna = 36};
  r.destinoData = {.linha = 34, .coluna = 84};
  return r;
}();

constexpr int kTamanhoRegra = 73;

class CertificadoAvulso {
public:
  explicit CertificadoAvulso(host::TF_CertificadoInspecaoAvulsa& form)
      : f_(form), folha_(*form.RDprint1, kPaginaCurta) {}

  void Run() {
    std::string observacao = core::Trim(f_.Memo1->Text());
    db::TQuery& itens = *f_.Q_Certificado_Avulsa;
    itens.First();
    remetente_ = f_.Edit13->Text();
    consignatario_ = f_.Edit2->Text();
    embarcador_ = f_.Edit15->Text();
    destino_ = f_.Edit4->Text();

    while (!itens.Eof()) {
      if (folha_.Cheia()) {
        Rodape(false);
        folha_.NovaPagina();
        ultimoItem_ = 0;
      }
      folha_.Item(itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("PESO").AsFloat(),
                  itens.FieldByName("VOLUME").AsFloat(), itens.FieldByName("NATUREZA").AsString());
      itens.Next();
      ultimoItem_ = folha_.linha - 1;
    }
    if (folha_.Cheia()) FechaPagina(true);
    if (!folha_.Vazia()) folha_.Texto(kColunaTexto, Replica("*", kTamanhoRegra), print::normal);

    if (!folha_.Cheia()) {
      while (core::Length(observacao) >= 2 || !folha_.Cheia()) {
        if (folha_.Cheia()) FechaPagina(false);
        observacao = CompletaComX(observacao, kLarguraLinha);
        folha_.Texto(kColunaTexto, RemoveChar(f_, core::Trim(core::Copy(observacao, 1, kLarguraLinha))),
                     print::comp17);
        observacao = core::Delete(observacao, 1, kLarguraLinha);
      }
    }
    Rodape(false);
  }

private:
  // Footer (with the destination beside the date when the items filled the
  // page), "CONTINUA..." beside the page's last item line, new page. A page
  // of observation lines alone gets it on the line under the item area,
  // never over an observation line.
  void FechaPagina(bool destinoData) {
    Rodape(destinoData);
    const int linha = ultimoItem_ > 0 ? ultimoItem_ : kPaginaCurta.primeiraLinha + kPaginaCurta.linhasItens;
    folha_.Impressora().ImpF(linha, kColunaContinua, "CONTINUA...", print::comp17);
    folha_.NovaPagina();
    ultimoItem_ = 0;
  }

  void Rodape(bool destinoData) {
    TextosRodape t;
    t.notas = f_.Edit8->Text();
    t.serie = f_.Edit9->Text();
    t.peso = folha_.peso;
    t.quantidade = folha_.quantidade;
    t.temperatura = f_.Edit10->Text() + " " + f_.Edit11->Text();
    t.remetente = remetente_;
    t.consignatario = consignatario_;
    t.embarcador = embarcador_;
    t.origem = f_.Edit14->Text();
    t.meioTransporte = f_.Edit3->Text();
    t.destino = destino_;
    t.horaLacre = f_.Edit5->Text();
    t.lacre = f_.Edit6->Text() + " / " + f_.Edit14->Text();
    t.vias = f_.Edit7->Text();
    if (destinoData) t.destinoData = destino_;
    t.data = core::Date();
    ImprimeRodapeCarga(*f_.RDprint1, kRodapeAvulso, t);
  }

  host::TF_CertificadoInspecaoAvulsa& f_;
  FolhaCarga folha_;
  int ultimoItem_ = 0;  // the current page's; 0: none
  std::string remetente_, consignatario_, embarcador_, destino_;
};

}  // namespace

void ImprimeCertificadoSanitarioAlmerind(host::TF_CertificadoInspecao& form) {
  CertificadoAlmerind(form).Run();
}

void ImprimeCertificadoSanitarioAvulsoAlmerind(host::TF_CertificadoInspecaoAvulsa& form) {
  CertificadoAvulso(form).Run();
}

}  // namespace nf::certificados
