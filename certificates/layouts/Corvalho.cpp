// The Corvalho and Corvalho North certificates (see Corvalho.h).
#include "certificates/layouts/Corvalho.h"

#include "certificates/LayoutCarga.h"
#include "certificates/RotinasFormulario.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// North: the quantity total one column to the left; the footer that closes
// a full page before the closing rule also names the company beside the
// origin.
constexpr RodapeCarga kRodapeNorte = [] {
  // Copied from kRodapeCurto, so each position not set below follows the common short footer.
  RodapeCarga r = kRodapeCurto;
  r.quantidade.coluna = 96;
  r.empresaOrigem = {.linha = 28, .coluna = 30};
  return r;
}();

constexpr int kColunaTexto = 9;
constexpr int kTamanhoRegra = 73;
// The starts in kPecas are built on this width: 1, 1 + 126 = 127, 127 + 126 = 253. Change them
// together, or pieces overlap or lose characters.
constexpr int kLarguraPeca = 126;

// The observation pieces: where each starts in the memo's text and the
// trimmed length the text must exceed for it to print.
struct PecaObservacao {
  int inicio = 0;
  int acimaDe = 0;
};
constexpr PecaObservacao kPecas[] = {
    {.inicio = 1, .acimaDe = 1},
    {.inicio = 127, .acimaDe = 126},
    {.inicio = 253, .acimaDe = 253},
};

// One run of either certificate, chosen by norte_: North closes the page at each new invoice and
// takes the names from the captured row, while the other keeps one set of names throughout. The
// fields hold the state of a single run, so each object is run once.
class CertificadoCorvalho {
public:
  CertificadoCorvalho(host::TF_CertificadoInspecao& form, bool norte)
      : f_(form), norte_(norte), folha_(*form.RDprint2, kPaginaCurta) {}

  void Run() {
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    if (norte_) {
      // The grid selection comes first because the query put in next runs over the orders it
      // picks.
      SelecionaPedidosGrade(f_);
      TrocaConsultaItens(itens, ConsultaCarga::PorNota);
      // Seeded from the first row; left at 0, the loop would take the first item for a new invoice
      // and print a footer from the still empty ultimaLinhaNota_.
      notaAtual_ = itens.FieldByName("NOTAS").AsFloat();
    } else {
      itens.First();
      remetente_ =
          ResolveRemetente(itens.FieldByName("REMETENTE").AsString(), itens.FieldByName("EMBARCADOR").AsString());
    }
    consignatario_ = itens.FieldByName("CONSIGNATARIO").AsString();

    while (!itens.Eof()) {
      // Only neighbouring rows are compared, so an invoice's rows must come together: 101, 101,
      // 102 gives one change, at the third row.
      if (norte_ && itens.FieldByName("NOTAS").AsFloat() != notaAtual_) {
        // The finished invoice's own footer: its number and its last line's
        // values, not the next invoice's.
        Rodape(ultimaLinhaNota_, core::FloatToStr(notaAtual_), false);
        folha_.NovaPagina();
        notaAtual_ = itens.FieldByName("NOTAS").AsFloat();
      }
      // Tested before an item, not after it, so a page filled exactly by the last item is still
      // open after the loop.
      if (folha_.Cheia()) FechaPagina(false);
      folha_.Item(itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("PESO").AsFloat(),
                  itens.FieldByName("QUANTIDADE").AsFloat(), itens.FieldByName("NATUREZA_VOLUME").AsString());
      // Taken before Next(), which may move the dataset to another invoice.
      if (norte_) ultimaLinhaNota_ = LinhaAtual();
      itens.Next();
      ultimoItem_ = folha_.linha - 1;
      // Rodape reads ImprimeDiversos, and when there are items no footer is printed before the
      // first call here.
      VerificaDiversos(f_);
    }

    // A full page with no memo lines skips this step, so the last footer goes on that same page
    // without a closing rule.
    if (f_.Memo1->Lines.Count() >= 1 || !folha_.Cheia()) {
      if (folha_.Cheia()) FechaPagina(norte_);
      if (!folha_.Vazia()) folha_.Texto(kColunaTexto, Replica("*", kTamanhoRegra), print::normal);
    }
    const std::string texto = f_.Memo1->Text();
    const int comprimento = static_cast<int>(core::Length(core::Trim(texto)));
    // A trimmed length of 200 passes the limits 1 and 126 but not 253, so the pieces starting at 1
    // and 127 print; a length of 0 or 1 prints none.
    for (const PecaObservacao& peca : kPecas) {
      if (comprimento <= peca.acimaDe) continue;
      if (folha_.Cheia()) FechaPagina(false);
      folha_.Texto(kColunaTexto, RemoveChar(f_, core::Trim(core::Copy(texto, peca.inicio, kLarguraPeca))),
                   print::comp17);
    }
    LinhaCarga linha = LinhaAtual();
    Rodape(linha, linha.at("NOTAS"), false);
  }

private:
  // The list must hold each column that Rodape reads with linha.at(); only North's footer takes
  // REMETENTE and CONSIGNATARIO from the row.
  LinhaCarga LinhaAtual() {
    if (norte_)
      return CapturaLinha(*f_.Q_RelatorioFrig,
                          {"NOTAS", "REMETENTE", "CONSIGNATARIO", "MEIO_TRANSPORTE", "DESTINO", "NUMERO_LACRE"});
    return CapturaLinha(*f_.Q_RelatorioFrig, {"NOTAS", "MEIO_TRANSPORTE", "DESTINO", "NUMERO_LACRE"});
  }

  // Footer, "CONTINUA..." beside the last item line, new page.
  void FechaPagina(bool empresaOrigem) {
    // Inside the item loop this is the row about to be printed. In North it still belongs to the
    // page's invoice, because a change of invoice is handled before the full-page test.
    LinhaCarga linha = LinhaAtual();
    Rodape(linha, linha.at("NOTAS"), empresaOrigem);
    folha_.Impressora().ImpF(ultimoItem_, kColunaContinua, "CONTINUA...", print::comp17);
    folha_.NovaPagina();
  }

  void Rodape(const LinhaCarga& linha, const std::string& notas, bool empresaOrigem) {
    TextosRodape t;
    t.notas = notas;
    t.serie = f_.edSerie->Text();
    t.peso = folha_.peso;
    t.quantidade = folha_.quantidade;
    t.temperatura = Temperatura(f_);
    if (norte_) {
      const std::string empresa = f_.Q_Empresa->FieldByName("NOME_EMPRESA").AsString();
      t.remetente = linha.at("REMETENTE");
      t.embarcador = empresa;
      if (empresaOrigem) t.empresaOrigem = empresa;
    } else {
      // The check box replaces both names together, with the typed text as it stands, even when
      // empty.
      const bool troca = f_.CheckBox2->Checked();
      t.remetente = troca ? f_.edtRemetente->Text() : remetente_.remetente;
      t.embarcador = troca ? f_.edtEmbarcador->Text() : remetente_.embarcador;
    }
    // North: each invoice's own consignee.
    t.consignatario = f_.ImprimeDiversos ? "DIVERSOS" : norte_ ? linha.at("CONSIGNATARIO") : consignatario_;
    t.meioTransporte = linha.at("MEIO_TRANSPORTE");
    t.destino = linha.at("DESTINO");
    t.diversos = f_.ImprimeDiversos;
    t.horaLacre = HoraLacre(f_);
    t.lacre = linha.at("NUMERO_LACRE");
    t.vias = FormataVias(f_.edVias->Value());
    t.data = core::Date();
    ImprimeRodapeCarga(*f_.RDprint2, norte_ ? kRodapeNorte : kRodapeCurto, t);
  }

  host::TF_CertificadoInspecao& f_;
  const bool norte_;
  FolhaCarga folha_;
  int ultimoItem_ = 0;
  double notaAtual_ = 0;
  std::string consignatario_;
  RemetenteEmbarcador remetente_;
  LinhaCarga ultimaLinhaNota_;
};

}  // namespace

void ImprimeCertificadoSanitarioCorvalho(host::TF_CertificadoInspecao& form) { CertificadoCorvalho(form, false).Run(); }

void ImprimeCertificadoSanitarioCorvalhoNorte(host::TF_CertificadoInspecao& form) { CertificadoCorvalho(form, true).Run(); }

}  // namespace nf::certificados
