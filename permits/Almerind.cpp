// The Almerind transit permit and the manual Almerind permit (see
// Almerind.h).
#include "permits/Almerind.h"

#include "certificates/LayoutCarga.h"
#include "certificates/RotinasFormulario.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::guias {

using namespace certificados;

namespace {

// Prints two permits on the long page, one from the selected orders and one from a manually filled
// form. Both classes walk a query, put items on a FolhaCarga that tracks the used rows and the
// totals, and then print the observation and the last footer. A footer reads the sheet's totals,
// so it has to be printed before NovaPagina. The order permit also depends on where its query
// stands, since its page footers take values from the current row.
constexpr int kColunaTexto = 5;
constexpr int kLarguraLinha = 126;
constexpr int kTamanhoRegra = 74;

// --- the permit ----------------------------------------------------------------------

// The page footer has no town.
constexpr RodapeCarga kRodapePagina = [] {
  // Copies the long footer and empties only its town, so the other cells follow changes made to
  // kRodapeLongo.
  RodapeCarga r = kRodapeLongo;
  r.cidade = {};
  return r;
}();

// The memo's rewrite: a filler of " X" after its text, ten lines kept, and
// rows printed from its text for the first five pieces of 126.
constexpr int kRepeticoesEnchimento = 2016;
constexpr int kLinhasMemo = 10;
constexpr int kLinhasObservacao = 12;  // rows 12 to 23
constexpr int kColunaPeca = 9;
// Pieces start at 1, 127, 253, 379 and 505; the sixth would start at 631, where printing stops.
constexpr int kPosicaoLimite = 631;

class GuiaAlmerind {
public:
  explicit GuiaAlmerind(host::TF_CertificadoInspecao& form) : f_(form), folha_(*form.RDprint2, kPaginaLonga) {}

  void Run() {
    // The selection comes before the query is swapped in, and the header values below are read
    // from that query's first row.
    SelecionaPedidosGrade(f_);
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    TrocaConsultaItens(itens, ConsultaCarga::PorNota);
    remetente_ = ResolveRemetente(itens.FieldByName("REMETENTE").AsString(), itens.FieldByName("EMBARCADOR").AsString());
    notaAtual_ = itens.FieldByName("NOTAS").AsFloat();

    while (!itens.Eof()) {
      // Tested before the full-page check, so an item of a new invoice goes to a new page, and a
      // footer for a full page finds the query on a row of the invoice being printed.
      if (itens.FieldByName("NOTAS").AsFloat() != notaAtual_) {
        // The finished invoice's own footer: its number and its last line's
        // values, not the next invoice's.
        RodapeNota(ultimaLinhaNota_);
        folha_.NovaPagina();
        // Updated only after RodapeNota, which prints the finished invoice's number from this
        // field.
        notaAtual_ = itens.FieldByName("NOTAS").AsFloat();
      }
      if (folha_.Cheia()) FechaPagina();
      folha_.Item(itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("PESO").AsFloat(),
                  itens.FieldByName("QUANTIDADE").AsFloat(), itens.FieldByName("NATUREZA_VOLUME").AsString());
      // Captured before Next, because afterwards the query has left the row that the invoice's
      // footer needs.
      ultimaLinhaNota_ = LinhaAtual();
      itens.Next();
      VerificaDiversos(f_);
    }

    // With memo lines and a full page, the page is closed first and the rule is left out at the
    // top of the new one. Without memo lines a full page stays as it is for the last footer.
    if (f_.Memo1->Lines.Count() >= 1 || !folha_.Cheia()) {
      if (folha_.Cheia()) FechaPagina();
      if (!folha_.Vazia()) folha_.Texto(kColunaTexto, Replica("*", kTamanhoRegra), print::normal);
    }

    ui::TMemo& memo = *f_.Memo1;
    if (!memo.Text().empty()) {
      memo.SetText(core::Trim(memo.Text()) + ReplicaTexto(" X", kRepeticoesEnchimento));
      memo.KeepDisplayLines(kLinhasMemo);
    }
    const std::string texto = memo.Text();
    // Display lines decide how many rows are used, while the text is cut by position every 126
    // characters. The memo's own line breaks therefore don't decide where a printed row ends.
    const int linhas = static_cast<int>(memo.DisplayLines().size());
    int posicao = 1;
    for (int i = 0; i < linhas; ++i) {
      // Also when the rule or the items already reach past row 23: the
      // observation never runs into the footer.
      if (folha_.Usadas() >= kLinhasObservacao) FechaPagina();
      if (i == 0 || folha_.Vazia()) folha_.Impressora().ImpF(folha_.linha, kColunaTexto, "OBS:", print::comp17);
      if (posicao < kPosicaoLimite)
        folha_.Impressora().ImpF(folha_.linha, kColunaPeca,
                                 RemoveChar(f_, core::Trim(core::Copy(texto, posicao, kLarguraLinha))), print::normal);
      // Position and row advance even when no piece was printed, so with ten memo lines the rows
      // after the fifth are taken up without text.
      posicao += kLarguraLinha;
      ++folha_.linha;
    }
    RodapePagina(LinhaAtual());
  }

private:
  // Both footers look these values up by column name with at(), so a column they newly read must
  // be added to this list too.
  LinhaCarga LinhaAtual() {
    return CapturaLinha(*f_.Q_RelatorioFrig, {"NOTAS", "CONSIGNATARIO", "PONTO_EMBARQUE", "ESTABELECIMENTO_ORIGEM",
                                               "SIF", "MEIO_TRANSPORTE", "DESTINO", "NUMERO_LACRE"});
  }

  void FechaPagina() {
    RodapePagina(LinhaAtual());
    folha_.NovaPagina();
  }

  // What both footers print alike. Each invoice's own consignee.
  TextosRodape Comuns(const LinhaCarga& linha) {
    TextosRodape t;
    t.serie = f_.edSerie->Text();
    t.peso = folha_.peso;
    t.quantidade = folha_.quantidade;
    t.temperatura = Temperatura(f_);
    t.remetente = remetente_.remetente;
    t.consignatario = f_.ImprimeDiversos ? "DIVERSOS" : linha.at("CONSIGNATARIO");
    t.embarcador = remetente_.embarcador;
    t.meioTransporte = linha.at("MEIO_TRANSPORTE");
    t.destino = linha.at("DESTINO");
    t.diversos = f_.ImprimeDiversos;
    t.horaLacre = HoraLacre(f_);
    t.vias = FormataVias(f_.edVias->Value());
    t.data = core::Date();
    return t;
  }

  // Leaves the boarding point and the origin unset, unlike the page footer.
  void RodapeNota(const LinhaCarga& linha) {
    TextosRodape t = Comuns(linha);
    t.notas = core::FloatToStr(notaAtual_);
    t.lacre = linha.at("NUMERO_LACRE");
    ImprimeRodapeCarga(*f_.RDprint2, kRodapeCurto, t);
  }

  void RodapePagina(const LinhaCarga& linha) {
    TextosRodape t = Comuns(linha);
    const std::string& origem = linha.at("ESTABELECIMENTO_ORIGEM");
    t.notas = linha.at("NOTAS");
    t.pontoEmbarque = linha.at("PONTO_EMBARQUE");
    // An order without an origin establishment shows its inspection number instead: SIF 123 gives
    // "S.I.F 123".
    t.origem = !origem.empty() ? origem : "S.I.F " + linha.at("SIF");
    t.lacre = linha.at("NUMERO_LACRE") + " / S.I.F " + linha.at("SIF");
    ImprimeRodapeCarga(*f_.RDprint2, kRodapePagina, t);
  }

  host::TF_CertificadoInspecao& f_;
  FolhaCarga folha_;
  double notaAtual_ = 0;
  RemetenteEmbarcador remetente_;
  LinhaCarga ultimaLinhaNota_;
};

// --- the manual permit ------------------------------------------------------------------

constexpr int kLinhasObservacaoAvulsa = 14;  // rows 12 to 25

class GuiaAvulsa {
public:
  explicit GuiaAvulsa(host::TF_CertificadoInspecaoAvulsa& form) : f_(form), folha_(*form.RDprint1, kPaginaLonga) {}

  void Run() {
    db::TQuery& itens = *f_.Q_Certificado_Avulsa;
    itens.First();
    // Typed values are taken once before the items, so every page footer of the run shows the same
    // ones.
    consignatario_ = f_.Edit2->Text();
    destino_ = f_.Edit4->Text();
    remetente_ = f_.Edit13->Text();
    embarcador_ = f_.Edit15->Text();

    while (!itens.Eof()) {
      if (folha_.Cheia()) FechaPagina();
      folha_.Item(itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("PESO").AsFloat(),
                  itens.FieldByName("VOLUME").AsFloat(), itens.FieldByName("NATUREZA").AsString());
      itens.Next();
    }
    if (f_.Memo1->Lines.Count() >= 1 || !folha_.Cheia()) {
      if (folha_.Cheia()) FechaPagina();
      if (!folha_.Vazia()) folha_.Texto(kColunaTexto, Replica("*", kTamanhoRegra), print::normal);
    }

    std::string observacao = core::Trim(f_.Memo1->Text());
    if (!observacao.empty()) observacao = "OBS:" + observacao;
    if (folha_.Usadas() < kLinhasObservacaoAvulsa) {
      // Goes on while text is left or the page has fewer than 14 rows used. With 4 rows used and
      // 300 characters including "OBS:", three rows carry text and seven more are filler. If text
      // runs past row 14, the page is closed and the next one is filled in the same way.
      while (!observacao.empty() || folha_.Usadas() < kLinhasObservacaoAvulsa) {
        if (folha_.Usadas() >= kLinhasObservacaoAvulsa) FechaPagina();
        observacao = CompletaComX(observacao, kLarguraLinha);
        folha_.Texto(kColunaTexto, RemoveChar(f_, core::Trim(core::Copy(observacao, 1, kLarguraLinha))),
                     print::comp17);
        // The piece was filled to the full width before, so deleting 126 characters leaves a short
        // last piece empty and ends the text.
        observacao = core::Delete(observacao, 1, kLarguraLinha);
      }
    }
    Rodape();
  }

private:
  void FechaPagina() {
    Rodape();
    folha_.NovaPagina();
  }

  // Reads the form and the sheet's totals but not the item query, so it doesn't matter which item
  // the query stands on.
  void Rodape() {
    TextosRodape t;
    t.notas = f_.Edit8->Text();
    t.serie = f_.Edit9->Text();
    t.peso = folha_.peso;
    t.quantidade = folha_.quantidade;
    t.temperatura = f_.Edit10->Text() + " " + f_.Edit11->Text();
    t.pontoEmbarque = f_.Edit12->Text();
    t.remetente = remetente_;
    t.consignatario = consignatario_;
    t.origem = f_.Edit14->Text();
    t.embarcador = embarcador_;
    t.meioTransporte = f_.Edit3->Text();
    t.destino = destino_;
    t.horaLacre = f_.Edit5->Text();
    t.lacre = f_.Edit6->Text() + " / " + f_.Edit14->Text();
    t.vias = f_.Edit7->Text();
    t.cidade = f_.Q_Empresa->FieldByName("DESCRICAO_CIDADE").AsString();
    t.data = core::Date();
    ImprimeRodapeCarga(*f_.RDprint1, kRodapeLongo, t);
  }

  host::TF_CertificadoInspecaoAvulsa& f_;
  FolhaCarga folha_;
  std::string consignatario_, destino_, remetente_, embarcador_;
};

}  // namespace

void ImprimeGuiaTransitoAlmerind(host::TF_CertificadoInspecao& form) {
  GuiaAlmerind(form).Run();
}

void ImprimeGuiaTransitoAvulsoAlmerind(host::TF_CertificadoInspecaoAvulsa& form) {
  GuiaAvulsa(form).Run();
}

}  // namespace nf::guias
