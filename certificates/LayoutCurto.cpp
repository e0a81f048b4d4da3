// The run of the short certificate and permit layouts (see LayoutCurto.h).
#include "certificates/LayoutCurto.h"

#include "certificates/RotinasFormulario.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

// Prints a whole document from the host's item dataset: it picks a page geometry, resolves the
// header texts once, then writes the items, the observation and filler lines, and ends with the
// footer. The current line and the footer values in v_ are shared by all steps. Whenever an item
// or observation line finds the page full, FechaPagina prints the footer with the totals so far
// and starts a new page, so totals are per page.
class ExecucaoCurta {
public:
  ExecucaoCurta(host::TF_CertificadoInspecao& form, const LayoutCurto& layout) : f_(form), l_(layout) {}

  void Run() {
    // Layouts that skip the product check use the edible geometry.
    bool comestivel = true;
    if (l_.verificaProdutos)
      comestivel = VerificaComestivel(
          f_, LinhasVerificacaoComestivel(l_.estiloComestivel, EscopoComestivel::Selecao, l_.tagComestivel));
    g_ = comestivel ? &l_.comestivel : &l_.naoComestivel;
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    linha_ = g_->primeiraLinha;
    // Cabecalho reads the dataset's current row, so the first row must be reached before it runs.
    itens.First();
    Cabecalho();
    if (!itens.IsEmpty()) CarimbaLotes(EscopoCarimbo::Selecao, l_.tagsCarimbo, LetraDocumento(f_), f_.NumeroDocumento);

    while (!itens.Eof()) {
      // Testing before printing means a page that is exactly full gets no continuation unless
      // another line follows. The totals are added further down, so this item counts on the new
      // page.
      if (Cheia()) FechaPagina(ocItens);
      ImpF(linha_, g_->colunaDescricao, itens.FieldByName("DESCRICAO").AsString());
      double peso = itens.FieldByName("PESO").AsFloat();
      double quantidade = itens.FieldByName("QUANTIDADE").AsFloat();
      ImpF(linha_, g_->colunaPeso, FormataPeso(peso));
      ImpF(linha_, g_->colunaQuantidade, FormataQuantidade(quantidade, g_->larguraQuantidade));
      ImpF(linha_, g_->colunaNaturezaVolume, itens.FieldByName("NATUREZA_VOLUME").AsString());
      if (l_.linhaValidade) LinhaValidade();
      v_.quantidadePagina += quantidade;
      v_.pesoPagina += peso;
      itens.Next();
      // Taken after LinhaValidade, so it points at the validity line when one was printed.
      ultimaLinha_ = linha_;
      ++linha_;
      // VerificaDiversos receives only the form, so the header texts and page totals are copied
      // there first. The dataset has already moved to the next row by then.
      f_.ConsignatarioImpresso = v_.consignatario;
      f_.DestinoImpresso = v_.destino;
      f_.Total_Formulario_Qtde = v_.quantidadePagina;
      f_.Total_Formulario_Peso = v_.pesoPagina;
      VerificaDiversos(f_);
    }

    const int w = l_.larguraObservacao;
    std::string observacao = Observacao();
    // Cuts at a fixed width, even inside a word: 250 characters at width 100 print as 100, 100 and
    // 50, the last padded with the rule character. The width must be above 0, or the text would
    // never shrink.
    while (!observacao.empty()) {
      if (Cheia()) FechaPagina(ocObservacao);
      ImpF(linha_, g_->colunaDescricao, Preenchida(core::Copy(observacao, 1, w)));
      observacao = core::Delete(observacao, 1, w);
      ++linha_;
    }
    // Rules off the unused item lines so nothing can be added to them afterwards.
    while (!Cheia()) {
      ImpF(linha_, g_->colunaDescricao, Replica(l_.caractereRegra, w));
      ++linha_;
    }
    ImprimeCelulas(f_, *f_.RDprint1, g_->rodape, v_, ocFinal);
  }

private:
  bool Cheia() const { return linha_ - g_->primeiraLinha >= g_->linhasItens; }

  void ImpF(int linha, int coluna, const std::string& texto) { f_.RDprint1->ImpF(linha, coluna, texto, print::comp17); }

  // The text followed by the rule character up to the observation's width.
  std::string Preenchida(const std::string& texto) const {
    return texto + Replica(l_.caractereRegra, l_.larguraObservacao - static_cast<int>(core::Length(texto)));
  }

  void Cabecalho() {
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    auto resolve = [&](ui::TEdit* edicao, const char* coluna) {
      if (l_.cabecalhoDigitado && !core::Trim(edicao->Text()).empty()) return edicao->Text();
      return itens.FieldByName(coluna).AsString();
    };
    v_.consignatario = resolve(f_.edit_consignatario, "CONSIGNATARIO");
    // Cut after resolving, so a typed consignee is shortened too.
    if (l_.larguraConsignatario > 0) v_.consignatario = core::Copy(v_.consignatario, 1, l_.larguraConsignatario);
    v_.remetente = resolve(f_.edit_remetente, "REMETENTE");
    v_.embarcador = resolve(f_.edit_embarcador, "EMBARCADOR");
    v_.destino = itens.FieldByName("DESTINO").AsString();
    // A date of 0 counts as not filled in and gives way to today's.
    v_.data = l_.cabecalhoDigitado && f_.edit_data_emissao->Date() > 0 ? f_.edit_data_emissao->Date() : core::Date();
    v_.formatoAno = l_.formatoAno;
  }

  void LinhaValidade() {
    std::string validade = core::Trim(f_.Q_RelatorioFrig->FieldByName("producao_validade_produto").AsString());
    if (validade.empty() || !f_.CheckBox1->Checked()) return;
    ++linha_;
    ImpF(linha_, g_->colunaDescricao, Preenchida(validade));
  }

  std::string Observacao() const {
    std::string texto;
    for (size_t i = 0; i < l_.observacao.size(); ++i) {
      if (i > 0) texto += l_.separadorObservacao;
      switch (l_.observacao[i]) {
        case FonteObservacao::ObsGeral: texto += core::Trim(f_.edObsGeral->Text()); break;
        case FonteObservacao::Memo: texto += core::Trim(f_.Memo1->Text()); break;
        case FonteObservacao::DBMemo: texto += core::Trim(f_.DBMemo1->Text()); break;
      }
    }
    texto = JuntaLinhas(texto);
    // A blank text returns empty, without the prefix, so Run prints no observation. Otherwise the
    // prefix takes up part of the first line's width.
    return core::Trim(texto).empty() ? std::string() : "OBS: " + texto;
  }

  void FechaPagina(Ocasiao ocasiao) {
    ImprimeCelulas(f_, *f_.RDprint1, g_->rodape, v_, ocasiao);
    int linha = g_->continua.linha;
    // With a first line of 11 and 12 full lines, Atual gives 23 and UltimoItem gives 22. A page
    // closed during the observation uses the fixed line under UltimoItem.
    if (g_->linhaContinua == LinhaContinua::Atual)
      linha = linha_;
    else if (g_->linhaContinua == LinhaContinua::UltimoItem && ocasiao == ocItens)
      linha = ultimaLinha_;
    ImpF(linha, g_->continua.coluna, "CONTINUA...");
    linha_ = g_->primeiraLinha;
    f_.RDprint1->Novapagina();
    // Reset only after the footer has printed them; the header texts in v_ stay for the next page.
    v_.pesoPagina = 0;
    v_.quantidadePagina = 0;
  }

  host::TF_CertificadoInspecao& f_;
  const LayoutCurto& l_;
  // Null until Run chooses the geometry, which must happen before any other method is called.
  const GeometriaCurta* g_ = nullptr;
  int linha_ = 0;
  int ultimaLinha_ = 0;
  ValoresRodape v_;
};

}  // namespace

// A new object per call starts each document with zero totals.
void ImprimeLayoutCurto(host::TF_CertificadoInspecao& form, const LayoutCurto& layout) {
  ExecucaoCurta(form, layout).Run();
}

}  // namespace nf::certificados
