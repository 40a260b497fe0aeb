vellumar10-cli: No recording "held.trc": its step file "held.stp" does not exist
