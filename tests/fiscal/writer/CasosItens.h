#pragma once
// Table cases of the item writer: a change to the minimal model, the layouts it is written in and
// the texts (or child tags) expected below infNFe.

#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ItensLayouts.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

struct TEsperado
{
  std::vector<const char*> Caminho;
  QString sTexto;
  bool bFilhos = false; // sTexto lists the child tags of the element, in order
};

// The text of the element at the path.
inline TEsperado T(std::vector<const char*> Caminho, const char* sTexto) { return {std::move(Caminho), sTexto}; }
// The child tags of the element at the path.
inline TEsperado F(std::vector<const char*> Caminho, const char* sFilhos)
{
  return {std::move(Caminho), sFilhos, true};
}
// The element is absent.
inline TEsperado A(std::vector<const char*> Caminho) { return {std::move(Caminho), "(ausente)"}; }

struct TCasoItem
{
  const char* sNome;
  std::vector<TVersao> Layouts;
  std::function<void(TNotaFiscalEletronica&, TProduto&)> Ajusta;
  std::vector<TEsperado> Esperados;
};

inline const std::vector<TVersao> Todos = {tv400, tv310, tv200};
inline const std::vector<TVersao> So400 = {tv400};
inline const std::vector<TVersao> Antigos = {tv310, tv200};

// Writes each case in each of its layouts and checks its expectations.
inline void VerificaCasos(const std::vector<TCasoItem>& Casos)
{
  for (const TCasoItem& Caso : Casos)
    for (const TVersao Versao : Caso.Layouts) {
      SCOPED_TRACE(std::string(Caso.sNome) + " / " + NomeLayout(Versao));
      TNotaFiscalEletronica Nota;
      PreencheNotaMinima(Nota);
      Caso.Ajusta(Nota, *Nota.Produtos()->First());
      QString sErro;
      const QString sXml = EscreveItens(Versao, Nota, &sErro);
      ASSERT_TRUE(sErro.isEmpty()) << sErro.toStdString();
      TXmlEscrito Xml(sXml);
      for (const TEsperado& Esperado : Caso.Esperados) {
        TXMLNode No = Xml.Inf();
        for (const char* sTag : Esperado.Caminho)
          No = No.FindChild(sTag);
        QString sObtido;
        if (Esperado.bFilhos) {
          QStringList Filhos;
          for (int i = 0; i < No.ChildNodesCount(); ++i)
            Filhos << No.ChildNode(i).NodeName();
          sObtido = Filhos.join(u' ');
        } else
          sObtido = No.IsNull() ? QStringLiteral("(ausente)") : No.Text();
        EXPECT_EQ(sObtido.toStdString(), Esperado.sTexto.toStdString()) << Esperado.Caminho.back();
      }
    }
}
