// The run of the short certificate and permit layouts (see LayoutCurto.h).
#include "certificates/LayoutCurto.h"

#include <optional>

#include "certificates/RotinasFormulario.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::certificados {

namespace {

class ExecucaoCurta {
public:
  ExecucaoCurta(host::TF_CertificadoInspecao& form, const LayoutCurto& layout) : f_(form), l_(layout) {}

  void Run() {
    bool comestivel = VerificaComestivel(
        f_, LinhasVerificacaoComestivel(l_.estiloComestivel, EscopoComestivel::Selecao, l_.tagComestivel));
    g_ = comestivel ? &l_.comestivel : &l_.naoComestivel;
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    linha_ = g_->primeiraLinha;
    itens.First();
    consignatario_ = itens.FieldByName("CONSIGNATARIO").AsString();
    destino_ = itens.FieldByName("DESTINO").AsString();
    if (!itens.IsEmpty()) CarimbaLotes(EscopoCarimbo::Selecao, l_.tagsCarimbo, LetraDocumento(f_), f_.NumeroDocumento);

    while (!itens.Eof()) {
      if (Cheia()) FechaPagina();
      ImpF(linha_, g_->colunaDescricao, itens.FieldByName("DESCRICAO").AsString());
      double peso = itens.FieldByName("PESO").AsFloat();
      double quantidade = itens.FieldByName("QUANTIDADE").AsFloat();
      ImpF(linha_, g_->colunaPeso, FormataPeso(peso));
      ImpF(linha_, g_->colunaQuantidade, FormataQuantidade(quantidade, g_->larguraQuantidade));
      ImpF(linha_, g_->colunaNaturezaVolume, itens.FieldByName("NATUREZA_VOLUME").AsString());
      quantidadePagina_ += quantidade;
      pesoPagina_ += peso;
      itens.Next();
      ++linha_;
      f_.ConsignatarioImpresso = consignatario_;
      f_.DestinoImpresso = destino_;
      f_.Total_Formulario_Qtde = quantidadePagina_;
      f_.Total_Formulario_Peso = pesoPagina_;
      VerificaDiversos(f_);
    }

    const int w = l_.larguraObservacao;
    std::string observacao = Observacao();
    while (!observacao.empty()) {
      if (Cheia()) FechaPagina();
      std::string peca = core::Copy(observacao, 1, w);
      ImpF(linha_, g_->colunaDescricao, peca + Replica(l_.caractereRegra, w - static_cast<int>(core::Length(peca))));
      observacao = core::Delete(observacao, 1, w);
      ++linha_;
    }
    while (!Cheia()) {
      ImpF(linha_, g_->colunaDescricao, Replica(l_.caractereRegra, w));
      ++linha_;
    }
    Rodape();
  }

private:
  bool Cheia() const { return linha_ - g_->primeiraLinha >= g_->linhasItens; }

  void ImpF(int linha, int coluna, const std::string& texto, print::TFontes fontes = print::comp17) {
    f_.RDprint1->ImpF(linha, coluna, texto, fontes);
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
    return core::Trim(texto).empty() ? std::string() : "OBS: " + texto;
  }

  void FechaPagina() {
    Rodape();
    ImpF(g_->continua.linha, g_->continua.coluna, "CONTINUA...");
    f_.RDprint1->Novapagina();
    linha_ = g_->primeiraLinha;
    pesoPagina_ = 0;
    quantidadePagina_ = 0;
  }

  // The cell's text; nothing for a cell that prints nothing this time.
  std::optional<std::string> Texto(CampoCurto campo) {
    db::TQuery& r = *f_.Q_RelatorioFrig;
    auto coluna = [&](const char* nome) { return r.FieldByName(nome).AsString(); };
    bool troca = f_.CheckBox2->Checked();
    auto transferencia = [&](ui::TEdit* edicao, const char* nome) { return troca ? edicao->Text() : coluna(nome); };
    core::TDateTime hoje = core::Date();
    switch (campo) {
      case CampoCurto::Notas: return !f_.edit_notas->Text().empty() ? f_.edit_notas->Text() : coluna("NOTAS");
      case CampoCurto::Serie: return f_.edSerie->Text();
      case CampoCurto::PesoPagina: return FormataPeso(pesoPagina_);
      case CampoCurto::QuantidadePagina: return AlinhaDireita(core::FormatFloat(",0.000", quantidadePagina_), 9);
      case CampoCurto::Temperatura: return f_.edGrau1->Text() + " " + f_.edGrau2->Text();
      case CampoCurto::PontoEmbarque: return transferencia(f_.edtPontoEmbarque, "PONTO_EMBARQUE");
      case CampoCurto::Remetente: return transferencia(f_.edtRemetente, "REMETENTE");
      case CampoCurto::Marca: return transferencia(f_.edtMarca, "MARCA");
      case CampoCurto::Consignatario:
        if (!f_.edit_consignatario->Text().empty()) return f_.edit_consignatario->Text();
        return f_.ImprimeDiversos ? "DIVERSOS" : consignatario_;
      case CampoCurto::Origem:
        if (troca) return f_.edtEstabelecimentoOrigem->Text();
        if (!coluna("ESTABELECIMENTO_ORIGEM").empty()) return coluna("ESTABELECIMENTO_ORIGEM");
        return coluna("MARCA") + " - S.I.F " + coluna("SIF");
      case CampoCurto::Embarcador: return transferencia(f_.edtEmbarcador, "EMBARCADOR");
      case CampoCurto::VeiculoRodoviario: return "RODOVIARIO - " + coluna("PLACA_VEICULO");
      case CampoCurto::Destino:
        if (!f_.edit_destino->Text().empty()) return f_.edit_destino->Text();
        return f_.ImprimeDiversos ? "DIVERSOS" : coluna("DESTINO");
      case CampoCurto::HoraLacre: {
        core::TDateTime hora = f_.AdrockDateTimeEdit3->Time();
        if (hora == 0) return std::nullopt;
        return core::TimeToStr(hora);
      }
      case CampoCurto::Lacre: return coluna("NUMERO_LACRE");
      case CampoCurto::Vias: return FormataVias(static_cast<double>(f_.edVias->Value()));
      case CampoCurto::CidadeVirgula: return AlinhaDireita(f_.Q_Empresa->FieldByName("CIDADE").AsString() + ",", 30);
      case CampoCurto::Dia: return DiaData(hoje);
      case CampoCurto::Mes: return MesData(hoje);
      case CampoCurto::Ano: return core::FormatDateTime(l_.formatoAno, hoje);
      case CampoCurto::ReabreSif:
        f_.Q_SIF->Close();
        f_.Q_SIF->Open();
        return std::nullopt;
    }
    return std::nullopt;
  }

  void Rodape() {
    for (const auto& c : g_->rodape)
      if (auto texto = Texto(c.campo)) ImpF(c.posicao.linha, c.posicao.coluna, *texto, c.fontes);
  }

  host::TF_CertificadoInspecao& f_;
  const LayoutCurto& l_;
  const GeometriaCurta* g_ = nullptr;
  int linha_ = 0;
  double pesoPagina_ = 0, quantidadePagina_ = 0;
  std::string consignatario_, destino_;
};

}  // namespace

void ImprimeLayoutCurto(host::TF_CertificadoInspecao& form, const LayoutCurto& layout) {
  ExecucaoCurta(form, layout).Run();
}

}  // namespace nf::certificados
