// A node of the class tree as the schema walk builds it: plain data, no widget. The window shows
// the tree through a model; export, merge and delete walk into a scratch tree that is dropped.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "document/NodeImages.h"

namespace dravik {

class TContainer;
class TCntrVal;
class TSetCntr;
class TCntrSet;

// Data of nodes that do not stand for container bytes (the samples of a sound bank, say): the
// owner of such a node derives its own type from this.
class TNodePayload {
 public:
  virtual ~TNodePayload() = default;
};

// What a node stands for: nothing (a group node), a container, a value, a value array, a
// reference list, or some other payload.
using TNodeData = std::variant<std::monostate, TContainer*, std::shared_ptr<TCntrVal>,
                               std::shared_ptr<TSetCntr>, std::shared_ptr<TCntrSet>,
                               std::shared_ptr<TNodePayload>>;

// Nodes made on this thread so far; the walk reads it to keep a crafted file from building a
// tree without end.
inline thread_local std::size_t tClassNodesMade = 0;

class TClassNode {
 public:
  std::string Caption;
  int ImageIndex = 0;
  int SelectedIndex = 0;
  TNodeData Data;
  TClassNode* Parent = nullptr;
  std::vector<std::unique_ptr<TClassNode>> Children;

  // Appends a child node and returns it.
  TClassNode* Add(std::string caption, int image = 0, TNodeData data = {}) {
    ++tClassNodesMade;
    auto node = std::make_unique<TClassNode>();
    node->Caption = std::move(caption);
    node->ImageIndex = node->SelectedIndex = image;
    node->Data = std::move(data);
    node->Parent = this;
    Children.push_back(std::move(node));
    return Children.back().get();
  }

  TContainer* AsContainer() const {
    auto* c = std::get_if<TContainer*>(&Data);
    return c ? *c : nullptr;
  }
  TCntrVal* AsCntrVal() const {
    auto* v = std::get_if<std::shared_ptr<TCntrVal>>(&Data);
    return v ? v->get() : nullptr;
  }
  TSetCntr* AsSetCntr() const {
    auto* v = std::get_if<std::shared_ptr<TSetCntr>>(&Data);
    return v ? v->get() : nullptr;
  }
  template <typename T>
  T* AsPayload() const {
    auto* v = std::get_if<std::shared_ptr<TNodePayload>>(&Data);
    return v ? dynamic_cast<T*>(v->get()) : nullptr;
  }
  TCntrSet* AsCntrSet() const {
    auto* v = std::get_if<std::shared_ptr<TCntrSet>>(&Data);
    return v ? v->get() : nullptr;
  }
};

}  // namespace dravik
