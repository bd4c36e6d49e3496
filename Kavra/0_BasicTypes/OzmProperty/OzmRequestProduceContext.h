#pragma once
// What the pending requests for one contents hash asked of a production: the produce event carries it to
// the producer, and the produce reply takes it over. The cache entry builds it from its accepted requests;
// the property and shape kinds (requested property types, shape supplementary data) derive from this base.

#include <memory>

class OzmRequestProduceContext_c
{
public:
  OzmRequestProduceContext_c() = default;
  OzmRequestProduceContext_c(const OzmRequestProduceContext_c &) = default;
  OzmRequestProduceContext_c &operator=(const OzmRequestProduceContext_c &) = delete;
  virtual ~OzmRequestProduceContext_c() = default;

  // A copy of the same kind.
  virtual std::unique_ptr<OzmRequestProduceContext_c> Clone() const
  {
    return std::make_unique<OzmRequestProduceContext_c>(*this);
  }
};
