#pragma once
// The error answer of the suite's web APIs, the same for every route:
// {"error": {"code", "_message", "_type", "languages": [{"tag", "description"}]}}.
// Each API names its three records after itself (TNomes: Linguagem, Modelo, Erro).

#include "db/Marshal.h"

#include <memory>
#include <vector>

template <class TNomes>
class TLinguagemErroApi : public TObjetoJson
{
public:
  QString tag;
  QString description;

  QString ClassName() const override { return QString::fromLatin1(TNomes::Linguagem); }
  void CamposJson(TCamposJson& c) override
  {
    c.Campo(QStringLiteral("tag"), tag);
    c.Campo(QStringLiteral("description"), description);
  }
};

template <class TNomes>
class TModeloErroApi : public TObjetoJson
{
public:
  QString code;
  QString _message;
  int _type = 0;
  std::vector<TLinguagemErroApi<TNomes>> languages;

  QString ClassName() const override { return QString::fromLatin1(TNomes::Modelo); }
  void CamposJson(TCamposJson& c) override
  {
    c.Campo(QStringLiteral("code"), code);
    c.Campo(QStringLiteral("_message"), _message);
    c.Campo(QStringLiteral("_type"), _type);
    TListaJsonDe<TLinguagemErroApi<TNomes>> lista(languages);
    c.Campo(QStringLiteral("languages"), lista);
  }
};

template <class TNomes>
class TErroApi : public TObjetoJson
{
public:
  TErroApi() : error(std::make_unique<TModeloErroApi<TNomes>>()) {}
  std::unique_ptr<TModeloErroApi<TNomes>> error;

  QString ClassName() const override { return QString::fromLatin1(TNomes::Erro); }
  void CamposJson(TCamposJson& c) override { c.Campo(QStringLiteral("error"), error.get()); }
  // The description of the last "pt-br" entry (any case), else the message.
  QString RetornaMensagemErro() const
  {
    QString s = error->_message;
    for (const TLinguagemErroApi<TNomes>& l : error->languages)
      if (l.tag.compare(QLatin1String("pt-br"), Qt::CaseInsensitive) == 0)
        s = l.description;
    return s;
  }
};
